#pragma once
// Bringing catalogue venues into the library: one package downloaded from the catalogue detail,
// or every venue of the update check ("Update All"). A package's venue is saved as a downloaded,
// shared venue; its published points of interest become pins of the venue, except those that
// match a pin already stored (same type, label and position), so downloading again never doubles
// them. Pins the user made are never changed. Log tag "VenueUpdates".

#include "models/poi.h"
#include "venues/models/venue.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

class DatabaseService;
class PoiRegistry;
class VenueApiService;
class VenueListNotifier;

// The package's venue as the library keeps it: downloaded and shared, every other field as read.
Venue downloadedVenueFrom(const VenuePackage &package);

// The published points of interest that have no stored pin of the same type, label and position,
// in package order (a point listed twice in the package is added once).
QList<PoiData> publishedPoisToAdd(const QList<PoiData> &published, const QList<Poi> &stored);

// Saves the package's venue through the list holder, then adds its new published pins: through
// the venue's pin holder when `pins` has one (so an open profile shows them at once), otherwise
// straight into the journal (a holder made later reads them). A failure reaches the caller; what
// was saved before it stays saved.
QCoro::Task<void> saveVenuePackage(VenuePackage package, VenueListNotifier *venues, DatabaseService *db,
                                   PoiRegistry *pins);

struct VenueUpdateOutcome {
    int updated = 0;
    int failed = 0;
};

// Fetches and saves every id in order; a venue that fails is logged and counted, and the next
// one goes on.
QCoro::Task<VenueUpdateOutcome> updateVenuesFromCatalogue(QStringList ids, const VenueApiService *api,
                                                         VenueListNotifier *venues, DatabaseService *db,
                                                         PoiRegistry *pins);

// "Updated 2 venues, 1 failed"
QString venueUpdateMessage(const VenueUpdateOutcome &outcome);
