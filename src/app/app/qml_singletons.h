#pragma once
// The object graph's holders as typed QML singletons of the module "Lunkerlog". Each singleton is
// the graph's own object (no copy, no wrapper): QML sees its real class, properties and methods.
// The engine is given its graph with exposeToQml() before it loads anything; every engine has its
// own graph, so tests build as many as they like.
//
// To expose another holder: add an accessor to AppServices and one line below.

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "app/app_services.h"

// Gives `engine` its graph: the singletons below, the photo image provider and the module's
// import path. The graph must outlive the engine.
void exposeToQml(AppServices &services, QQmlEngine &engine);
// The graph given to `engine`.
AppServices &servicesOf(QQmlEngine *engine);

#define LUNKERLOG_QML_SINGLETON(Class, Name, accessor)                                                                 \
    struct Name##Singleton {                                                                                          \
        Q_GADGET                                                                                                      \
        QML_FOREIGN(Class)                                                                                            \
        QML_NAMED_ELEMENT(Name)                                                                                       \
        QML_SINGLETON                                                                                                 \
    public:                                                                                                           \
        static Class *create(QQmlEngine *engine, QJSEngine *)                                                         \
        {                                                                                                             \
            Class *object = &servicesOf(engine).accessor();                                                           \
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);                                         \
            return object;                                                                                            \
        }                                                                                                             \
    };

LUNKERLOG_QML_SINGLETON(SettingsNotifier, Settings, settings)
LUNKERLOG_QML_SINGLETON(AuthNotifier, Auth, auth)
LUNKERLOG_QML_SINGLETON(SyncNotifier, Sync, sync)
LUNKERLOG_QML_SINGLETON(FishingTripNotifier, Trips, trips)
LUNKERLOG_QML_SINGLETON(CatchNotifier, Catches, catches)
LUNKERLOG_QML_SINGLETON(PendingPhotoNotifier, PendingPhotos, pendingPhotos)
LUNKERLOG_QML_SINGLETON(TripFilterState, TripFilters, tripFilters)
LUNKERLOG_QML_SINGLETON(VenueListNotifier, Venues, venueList)
LUNKERLOG_QML_SINGLETON(VenueFilterState, VenueFilters, venueFilters)
LUNKERLOG_QML_SINGLETON(VenueCatchFilterState, VenueCatchFilters, venueCatchFilters)
LUNKERLOG_QML_SINGLETON(ViewportVenuesNotifier, ViewportVenues, viewportVenues)
LUNKERLOG_QML_SINGLETON(Prompts, Prompts, prompts)
LUNKERLOG_QML_SINGLETON(LocationPicks, LocationPicks, locationPicks)
LUNKERLOG_QML_SINGLETON(NavigationIndex, Navigation, navigation)
LUNKERLOG_QML_SINGLETON(ImportActions, Imports, imports)
LUNKERLOG_QML_SINGLETON(PlatformAccess, Platform, platformAccess)
LUNKERLOG_QML_SINGLETON(FirstRunCatalogPrompt, FirstRunPrompt, firstRunPrompt)
LUNKERLOG_QML_SINGLETON(StatisticsValues, Statistics, statistics)
