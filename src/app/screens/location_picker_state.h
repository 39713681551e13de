#pragma once
// LocationPickerState: the location picker page (LocationPickerPage.qml). It holds the picked
// position, the venue search (the user's venues by name; a chosen venue is drawn and the camera
// moves to it, but it never sets the position), and the manual coordinate entry with its error
// texts. Camera moves are asked of the page through cameraRequested.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/platform_access.h"
#include "providers/settings_notifier.h"
#include "utils/geo_position.h"
#include "venues/models/venue.h"
#include "venues/providers/venue_list_notifier.h"

class LocationPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VenueListNotifier *venues READ venues WRITE setVenues NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    // The country registry (`Platform`), for the home country's centre and zoom.
    Q_PROPERTY(PlatformAccess *platform READ platform WRITE setPlatform NOTIFY inputsChanged REQUIRED)

    Q_PROPERTY(bool picked READ picked NOTIFY pickedChanged)
    Q_PROPERTY(double pickedLatitude READ pickedLatitude NOTIFY pickedChanged)
    Q_PROPERTY(double pickedLongitude READ pickedLongitude NOTIFY pickedChanged)
    Q_PROPERTY(QString pickedText READ pickedText NOTIFY pickedChanged) // "53.2707°N, 9.0568°W"

    // The venue search: its text, the names it offers, the chosen venue and its outline.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(QStringList venueNames READ venueNames NOTIFY searchChanged)
    Q_PROPERTY(QString selectedVenue READ selectedVenue NOTIFY searchChanged)
    Q_PROPERTY(QVariantList boundary READ boundary NOTIFY searchChanged) // [{latitude, longitude}], or []
    Q_PROPERTY(bool boundaryIsArea READ boundaryIsArea NOTIFY searchChanged)

    Q_PROPERTY(bool manualOpen READ manualOpen NOTIFY manualChanged)
    Q_PROPERTY(QString latitudeText MEMBER m_latitudeText NOTIFY manualChanged)
    Q_PROPERTY(QString longitudeText MEMBER m_longitudeText NOTIFY manualChanged)
    Q_PROPERTY(QString latitudeError READ latitudeError NOTIFY manualChanged)
    Q_PROPERTY(QString longitudeError READ longitudeError NOTIFY manualChanged)

    Q_PROPERTY(bool tilesEnabled READ tilesEnabled NOTIFY inputsChanged)
    // The first view: the home country's centre and zoom, {latitude, longitude, zoom}.
    Q_PROPERTY(QVariantMap homeView READ homeView NOTIFY inputsChanged)

public:
    explicit LocationPickerState(QObject *parent = nullptr);

    VenueListNotifier *venues() const { return m_venues; }
    void setVenues(VenueListNotifier *value);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *value);
    PlatformAccess *platform() const { return m_platform; }
    void setPlatform(PlatformAccess *value);

    bool picked() const { return m_picked.has_value(); }
    double pickedLatitude() const { return m_picked ? m_picked->latitude : 0; }
    double pickedLongitude() const { return m_picked ? m_picked->longitude : 0; }
    QString pickedText() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QStringList venueNames() const;
    QString selectedVenue() const { return m_selected ? m_selected->name : QString(); }
    QVariantList boundary() const;
    bool boundaryIsArea() const;
    bool manualOpen() const { return m_manualOpen; }
    QString latitudeError() const { return m_latitudeError; }
    QString longitudeError() const { return m_longitudeError; }
    bool tilesEnabled() const;
    QVariantMap homeView() const;

    // A tap on the map: the picked position, without moving the camera.
    Q_INVOKABLE void pickAt(double latitude, double longitude);
    // A venue chosen in the search by name: drawn, and the camera moves to it.
    Q_INVOKABLE void selectVenue(const QString &name);
    // Opens or closes the manual entry; clears both error texts.
    Q_INVOKABLE void toggleManual();
    // Reads the typed coordinates: shows their errors, or picks the position, closes the entry and
    // moves the camera there at zoom 14.
    Q_INVOKABLE bool applyManual();

Q_SIGNALS:
    void inputsChanged();
    void pickedChanged();
    void searchChanged();
    void manualChanged();
    // The page moves its map: {latitude, longitude, zoom} or {fit: [{latitude, longitude}], padding}.
    void cameraRequested(const QVariantMap &view);

private:
    QPointer<VenueListNotifier> m_venues;
    QPointer<SettingsNotifier> m_settings;
    QPointer<PlatformAccess> m_platform;
    std::optional<GeoPosition> m_picked;
    QString m_searchText;
    std::optional<Venue> m_selected;
    bool m_manualOpen = false;
    QString m_latitudeText;
    QString m_longitudeText;
    QString m_latitudeError;
    QString m_longitudeError;
};
