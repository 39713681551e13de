#pragma once
// SharedVenueDetailState: one catalogue venue (a package) as its detail screen shows it: the map's
// camera, outline, nearby catches and published points of interest, the details, and "Download
// to Library" with its "Venue already exists" question.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "venues/models/venue.h"

class AppServices;

class SharedVenueDetailState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The package (from a list's packageAt / suggestionAt).
    Q_PROPERTY(QVariant venuePackage READ packageValue WRITE setPackage NOTIFY packageChanged)
    Q_PROPERTY(QString name READ name NOTIFY packageChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY packageChanged)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY packageChanged)
    Q_PROPERTY(QString typeColor READ typeColor NOTIFY packageChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY packageChanged) // "Lake · Clare"
    Q_PROPERTY(QString publishedBy READ publishedBy NOTIFY packageChanged)
    Q_PROPERTY(QString description READ description NOTIFY packageChanged)
    Q_PROPERTY(QStringList fishSpecies READ fishSpecies NOTIFY packageChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY packageChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY packageChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY packageChanged)
    Q_PROPERTY(bool hasOutline READ hasOutline NOTIFY packageChanged)
    Q_PROPERTY(bool isAreaType READ isAreaType NOTIFY packageChanged)
    Q_PROPERTY(QVariantList outline READ outline NOTIFY packageChanged)
    // [{ type, label, icon, color, latitude, longitude }]
    Q_PROPERTY(QVariantList pois READ pois NOTIFY packageChanged)
    // Ids and [{ id, latitude, longitude }] of the user's catches near the venue, in catch order.
    Q_PROPERTY(QStringList nearbyCatchIds READ nearbyCatchIds NOTIFY nearbyChanged)
    Q_PROPERTY(QVariantList nearbyCatches READ nearbyCatches NOTIFY nearbyChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(bool tilesEnabled READ tilesEnabled NOTIFY settingsChanged)

public:
    explicit SharedVenueDetailState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(AppServices &services);

    QVariant packageValue() const;
    void setPackage(const QVariant &value);
    void setPackage(const VenuePackage &package);
    QString name() const { return m_package.venue.name; }
    QString typeLabel() const { return venueTypeLabel(m_package.venue.type); }
    QString typeIcon() const { return venueTypeIcon(m_package.venue.type); }
    QString typeColor() const { return venueTypeColorHex(m_package.venue.type); }
    QString subtitle() const;
    QString publishedBy() const { return m_package.venue.publishedBy.value_or(QString()); }
    QString description() const { return m_package.venue.description; }
    QStringList fishSpecies() const { return m_package.venue.fishSpecies; }
    double latitude() const { return m_package.venue.latitude; }
    double longitude() const { return m_package.venue.longitude; }
    double zoom() const { return hasOutline() ? 12 : 13; }
    bool hasOutline() const;
    bool isAreaType() const { return m_package.venue.isAreaType(); }
    QVariantList outline() const;
    QVariantList pois() const;
    QStringList nearbyCatchIds() const;
    QVariantList nearbyCatches() const;
    bool downloading() const { return m_downloading; }
    bool tilesEnabled() const;

    // "Download to Library". A second tap while a download runs is ignored.
    Q_INVOKABLE void download();

Q_SIGNALS:
    void packageChanged();
    void nearbyChanged();
    void downloadingChanged();
    void settingsChanged();
    // The download finished: the screen closes.
    void closeRequested();

private:
    void setDownloading(bool on);
    QPointer<AppServices> m_app;
    VenuePackage m_package;
    bool m_downloading = false;
};
