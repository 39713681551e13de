#pragma once
// MapConfig: where every map view gets its tiles. One instance per QML engine (a QML singleton);
// it owns the tile cache that the engine's tile layers share.
//
// QML:  Loader { anchors.fill: parent; sourceComponent: MapConfig.tileLayerOrNull(tilesEnabled) }
// gives no layer (and no request) when tiles are switched off.
//
// The engine's instance takes the service base URL given with useServiceBaseUrl() before the
// engine made it (exposeToQml hands over the graph's service address); without one it keeps the
// build's default.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlComponent;
class QQmlEngine;
class TileCache;

struct TileLayerOptions {
    QString urlTemplate;
    int minZoom = 0;
    int maxZoom = 20;
    int maxNativeZoom = 19;   // deeper zoom levels enlarge the tiles of this level
    int tileSize = 256;
    QByteArray userAgent;
};

class MapConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString serviceBaseUrl READ serviceBaseUrl WRITE setServiceBaseUrl NOTIFY configChanged)
    Q_PROPERTY(QString urlTemplate READ urlTemplate NOTIFY configChanged)
    Q_PROPERTY(QString cacheDirectory READ cacheDirectory WRITE setCacheDirectory NOTIFY configChanged)
    // The tile source's credit, shown in a corner of every map with tiles ("" until known).
    Q_PROPERTY(QString attribution READ attribution NOTIFY attributionChanged)

public:
    explicit MapConfig(QObject *parent = nullptr);
    ~MapConfig() override;

    // The engine's singleton (see MapConfigSingleton).
    static MapConfig *create(QQmlEngine *engine, QJSEngine *);
    // The service base URL the singleton of `engine` starts with (and takes at once when made).
    static void useServiceBaseUrl(QQmlEngine &engine, const QString &serviceBaseUrl);

    static QString tileUrlTemplate(const QString &serviceBaseUrl);
    static std::optional<TileLayerOptions> tileLayerOptionsOrNull(bool enabled, const QString &serviceBaseUrl);
    static QString defaultCacheDirectory();

    QString serviceBaseUrl() const { return m_baseUrl; }
    void setServiceBaseUrl(const QString &url);
    QString urlTemplate() const { return tileUrlTemplate(m_baseUrl); }
    QString cacheDirectory() const { return m_cacheDir; }
    void setCacheDirectory(const QString &dir);
    QString attribution();

    // A component making a tile layer for the map it is loaded into, or null when not enabled.
    Q_INVOKABLE QQmlComponent *tileLayerOrNull(bool enabled);
    // The shared cache; rebuilt when the base URL or the cache folder changes.
    TileCache *tileCache();

signals:
    void configChanged();
    void attributionChanged();

private:
    void resetCache();

    QString m_baseUrl;
    QString m_cacheDir;
    QNetworkAccessManager m_network;
    std::unique_ptr<TileCache> m_cache;
    QPointer<QQmlComponent> m_component;
};

// Registers MapConfig as the QML singleton `MapConfig` made by MapConfig::create (a class that can
// be default-constructed would otherwise be made by its constructor, without the base URL).
struct MapConfigSingleton {
    Q_GADGET
    QML_FOREIGN(MapConfig)
    QML_NAMED_ELEMENT(MapConfig)
    QML_SINGLETON
public:
    static MapConfig *create(QQmlEngine *engine, QJSEngine *js) { return MapConfig::create(engine, js); }
};
