#pragma once
// AddCatchSheetState: the top of the add-catch sheet (AddCatchSheet.qml): the position line, the
// photo's time, and the venue suggestion, the nearest of the user's venues that holds the position
// or lies within reach of it. The suggestion is shown only; it sets nothing.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "venues/providers/venue_list_notifier.h"

class AddCatchSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VenueListNotifier *venues READ venues WRITE setVenues NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY inputsChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY inputsChanged)
    // The photo's time; invalid when unknown.
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime NOTIFY inputsChanged)

    Q_PROPERTY(QString positionText READ positionText NOTIFY changed) // "53.2707°N, 9.0568°W"
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)         // "May 18, 2024 6:42 AM" or ""
    // "Latitude must be between -90 and 90" (the journal's limits), or "".
    Q_PROPERTY(QString positionError READ positionError NOTIFY changed)
    Q_PROPERTY(bool venueMatched READ venueMatched NOTIFY changed)
    Q_PROPERTY(QString venueName READ venueName NOTIFY changed)
    Q_PROPERTY(QString venueIcon READ venueIcon NOTIFY changed)
    Q_PROPERTY(QString venueDistance READ venueDistance NOTIFY changed) // "inside boundary", "2.3 km away"

public:
    explicit AddCatchSheetState(QObject *parent = nullptr);

    VenueListNotifier *venues() const { return m_venues; }
    void setVenues(VenueListNotifier *value);
    double latitude() const { return m_latitude; }
    void setLatitude(double value);
    double longitude() const { return m_longitude; }
    void setLongitude(double value);
    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &value);

    QString positionText() const;
    QString dateText() const;
    QString positionError() const;
    bool venueMatched() const { return !m_venueName.isEmpty(); }
    QString venueName() const { return m_venueName; }
    QString venueIcon() const { return m_venueIcon; }
    QString venueDistance() const { return m_venueDistance; }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void recompute();

    QPointer<VenueListNotifier> m_venues;
    double m_latitude = 0;
    double m_longitude = 0;
    QDateTime m_dateTime;
    QString m_venueName;
    QString m_venueIcon;
    QString m_venueDistance;
};
