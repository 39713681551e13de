#pragma once
// VenueProfileState: one venue of the library as its profile shows it (VenueProfileScreen.qml
// declares one, given the venue the screen was opened with; it never re-reads it from the list).
// The map's first view, outline, catch dots and the venue's pins (filtered by the shared tag
// filter); the venue's catches after the shared month, species and method filters and sort; the
// details; the update check run once on opening and "Update"; hiding, showing and removing the
// venue; deleting a catch with Undo; the pin sheet's details and placing and deleting pins.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "domain/venue_profile.h"
#include "models/catch.h"
#include "providers/poi_list_model.h"
#include "venues/models/venue.h"

class AppServices;
class PoiNotifier;

class VenueProfileState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Input: the venue shown (a Venue in a QVariant, from an opener).
    Q_PROPERTY(QVariant venue READ venueValue WRITE setVenue NOTIFY venueChanged)

    Q_PROPERTY(QString name READ name NOTIFY venueChanged)
    Q_PROPERTY(QString venueId READ venueId NOTIFY venueChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY venueChanged)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY venueChanged)
    Q_PROPERTY(QString typeColor READ typeColor NOTIFY venueChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY venueChanged) // "Lake · Clare"
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY venueChanged) // "Published", "Pending review" or ""
    Q_PROPERTY(QString description READ description NOTIFY venueChanged)
    Q_PROPERTY(QStringList fishSpecies READ fishSpecies NOTIFY venueChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY venueChanged)

    // The map: first view, outline [{latitude, longitude}] when it has 3 points or more.
    Q_PROPERTY(double latitude READ latitude NOTIFY venueChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY venueChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY venueChanged)
    Q_PROPERTY(bool hasOutline READ hasOutline NOTIFY venueChanged)
    Q_PROPERTY(bool isAreaType READ isAreaType NOTIFY venueChanged)
    Q_PROPERTY(QVariantList outline READ outline NOTIFY venueChanged)
    Q_PROPERTY(bool tilesEnabled READ tilesEnabled NOTIFY settingsChanged)
    // The user's saved custom pin tags, for the pin tag sheet.
    Q_PROPERTY(QStringList customPoiTags READ customPoiTags NOTIFY settingsChanged)
    Q_PROPERTY(bool placingPin READ placingPin WRITE setPlacingPin NOTIFY placingPinChanged)
    Q_PROPERTY(bool showBoundary READ showBoundary WRITE setShowBoundary NOTIFY showBoundaryChanged)

    // The venue's filtered pins (roles poiId, type, label, tags, latitude, longitude) and its pin
    // tags as chips [{tag, label, icon, color, selected}].
    Q_PROPERTY(PoiListModel *pins READ pins NOTIFY venueChanged)
    Q_PROPERTY(QVariantList pinTags READ pinTags NOTIFY pinsChanged)

    // The catches: filtered ids in order, their dots [{latitude, longitude}], the drop-down
    // entries, and the text shown when the filtered list is empty.
    Q_PROPERTY(QStringList catchIds READ catchIds NOTIFY catchesChanged)
    Q_PROPERTY(QVariantList catchPoints READ catchPoints NOTIFY catchesChanged)
    Q_PROPERTY(bool hasCatches READ hasCatches NOTIFY catchesChanged)
    Q_PROPERTY(QStringList speciesOptions READ speciesOptions NOTIFY catchesChanged)
    Q_PROPERTY(QStringList methodOptions READ methodOptions NOTIFY catchesChanged)
    Q_PROPERTY(bool catchFilterSet READ catchFilterSet NOTIFY catchesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY catchesChanged)

    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY updateChanged)

public:
    inline static const QString kTag = QStringLiteral("VenueProfile");
    inline static const QString kScreenTag = QStringLiteral("VenueProfileScreen");

    explicit VenueProfileState(QObject *parent = nullptr);
    ~VenueProfileState() override;
    void classBegin() override {}
    void componentComplete() override;
    void attach(AppServices &services);

    QVariant venueValue() const { return QVariant::fromValue(m_venue); }
    void setVenue(const QVariant &value);
    void setVenue(const Venue &venue);
    const Venue &venue() const { return m_venue; }

    QString name() const { return m_venue.name; }
    QString venueId() const { return m_venue.id; }
    QString typeLabel() const { return venueTypeLabel(m_venue.type); }
    QString typeIcon() const { return venueTypeIcon(m_venue.type); }
    QString typeColor() const { return venueTypeColorHex(m_venue.type); }
    QString subtitle() const { return venueProfileSubtitle(m_venue); }
    QString badgeText() const { return venueBadgeText(m_venue); }
    QString description() const { return m_venue.description; }
    QStringList fishSpecies() const { return m_venue.fishSpecies; }
    bool hidden() const { return m_venue.hidden; }

    double latitude() const { return m_camera.latitude; }
    double longitude() const { return m_camera.longitude; }
    double zoom() const { return m_camera.zoom; }
    bool hasOutline() const { return venueHasOutline(m_venue); }
    bool isAreaType() const { return m_venue.isAreaType(); }
    QVariantList outline() const;
    bool tilesEnabled() const;
    QStringList customPoiTags() const;
    bool placingPin() const { return m_placingPin; }
    void setPlacingPin(bool on);
    bool showBoundary() const { return m_showBoundary; }
    void setShowBoundary(bool on);

    PoiListModel *pins() const { return m_pinModel.get(); }
    QVariantList pinTags() const;

    QStringList catchIds() const;
    QVariantList catchPoints() const;
    bool hasCatches() const { return m_hasCatches; }
    QStringList speciesOptions() const { return m_species; }
    QStringList methodOptions() const { return m_methods; }
    bool catchFilterSet() const;
    QString emptyText() const { return venueCatchesEmptyText(catchFilterSet(), m_hasCatches); }
    const QList<Catch> &filteredCatches() const { return m_filtered; }

    bool updateAvailable() const { return m_updateAvailable; }
    bool updating() const { return m_updating; }

    // The label, icon and colour ("#RRGGBB") of a pin type or tag: {type, label, icon, color}.
    Q_INVOKABLE QVariantMap poiTypeInfo(const QString &type) const;
    // The pin sheet's content: {id, type, label, typeLabel, icon, color, tags: [poiTypeInfo…],
    // position}; empty when the pin is gone.
    Q_INVOKABLE QVariantMap pinDetails(const QString &pinId) const;

    // Adds or removes `tag` in the shared pin tag filter.
    Q_INVOKABLE void toggleTag(const QString &tag);
    // Clears the month, species and method filters (not the sort, not the tags).
    Q_INVOKABLE void clearCatchFilters();
    // "Suggest edit in portal" and "Add boundary in portal": the portal's edit page of the venue.
    Q_INVOKABLE void openPortalEdit();
    // Menu "toggle_hidden": saves the venue hidden or shown, then asks for the profile of the
    // changed venue in place of this one (replaceRequested).
    Q_INVOKABLE void toggleHidden();
    // Menu "delete": asks, removes every venue of this name, then closes.
    Q_INVOKABLE void removeVenue();
    // "Update": the catalogue's version of the venue into the library, then closes.
    Q_INVOKABLE void applyUpdate();
    // The add-a-photo button: the manual photo import, not waited for.
    Q_INVOKABLE void addPhoto();
    // Asks, then deletes one of the venue's catches, with Undo.
    Q_INVOKABLE void deleteCatch(const QString &catchId);
    // A tap on the map: while placing a pin it ends placing and asks for the pin sheet of that
    // position (pinPositionChosen); otherwise nothing happens.
    Q_INVOKABLE void mapTapped(double latitude, double longitude);
    // The pin sheet completed: stores a new pin of type `type` with its tags and label at the
    // tapped position; new custom tags go to the settings first.
    Q_INVOKABLE void placePin(double latitude, double longitude, const QString &type, const QStringList &tags,
                              const QString &label);
    // "Delete Pin" of the pin sheet, without asking.
    Q_INVOKABLE void deletePin(const QString &pinId);

Q_SIGNALS:
    void venueChanged();
    void settingsChanged();
    void placingPinChanged();
    void showBoundaryChanged();
    void pinsChanged();
    void catchesChanged();
    void updateChanged();
    // The screen closes (after "Update" or removing the venue).
    void closeRequested();
    // The screen is replaced by the profile of `venue` (hide/show).
    void replaceRequested(QVariant venue);
    // The map was tapped while placing a pin: the pin sheet opens for this position.
    void pinPositionChosen(double latitude, double longitude);

private:
    void recomputeCatches();
    void bindPins();
    void checkForUpdate();
    void setUpdating(bool on);
    const Poi *findPin(const QString &pinId) const;

    QPointer<AppServices> m_app;
    QPointer<PoiNotifier> m_pinHolder;
    std::unique_ptr<PoiListModel> m_pinModel;
    Venue m_venue;
    bool m_venueSet = false;
    bool m_complete = false;
    bool m_checked = false;
    VenueCamera m_camera;
    bool m_placingPin = false;
    bool m_showBoundary = true;
    bool m_updateAvailable = false;
    bool m_updating = false;
    bool m_hasCatches = false;
    QList<Catch> m_filtered;
    QStringList m_species;
    QStringList m_methods;
};
