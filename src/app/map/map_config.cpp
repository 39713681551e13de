/*
 * Turns a service base URL and a cache folder into what a map needs to draw tiles: a URL template,
 * a lazily built TileCache and a QML component for the layer. Changing either setting drops the
 * cache, and the next tileCache() call builds one from the current values. The base URL reaches an
 * engine's instance through dynamic properties on the engine, so useServiceBaseUrl() works both
 * before and after create().
 */
#include "map/map_config.h"

#include "map/tile_cache.h"
#include "services/service_client.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>

MapConfig::MapConfig(QObject *parent)
    : QObject(parent), m_baseUrl(defaultServiceBaseUrl()), m_cacheDir(defaultCacheDirectory())
{
}

MapConfig::~MapConfig() = default;

namespace {
const char *kBaseUrlProperty = "_lunkerlogMapServiceBaseUrl";
const char *kInstanceProperty = "_lunkerlogMapConfig";
} // namespace

MapConfig *MapConfig::create(QQmlEngine *engine, QJSEngine *)
{
    auto *config = new MapConfig;
    if (engine) {
        const QString base = engine->property(kBaseUrlProperty).toString();
        // An unset property reads as an empty string, so the default from the constructor stays.
        if (!base.isEmpty())
            config->setServiceBaseUrl(base);
        engine->setProperty(kInstanceProperty, QVariant::fromValue<QObject *>(config));
    }
    return config; // the engine owns it
}

void MapConfig::useServiceBaseUrl(QQmlEngine &engine, const QString &serviceBaseUrl)
{
    engine.setProperty(kBaseUrlProperty, serviceBaseUrl);
    // The stored property covers an instance made later; this lookup gives null when create() has
    // not run yet.
    if (auto *made = qobject_cast<MapConfig *>(engine.property(kInstanceProperty).value<QObject *>()))
        made->setServiceBaseUrl(serviceBaseUrl);
}

QString MapConfig::tileUrlTemplate(const QString &serviceBaseUrl)
{
    QString base = serviceBaseUrl;
    // Trailing slashes go so the join has exactly one: "host/maps//" gives
    // "host/maps/api/tiles/{z}/{x}/{y}.png".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/api/tiles/{z}/{x}/{y}.png");
}

std::optional<TileLayerOptions> MapConfig::tileLayerOptionsOrNull(bool enabled, const QString &serviceBaseUrl)
{
    if (!enabled)
        return std::nullopt;
    TileLayerOptions options;
    options.urlTemplate = tileUrlTemplate(serviceBaseUrl);
    options.userAgent = TileCache::userAgent();
    return options;
}

QString MapConfig::defaultCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
}

void MapConfig::setServiceBaseUrl(const QString &url)
{
    if (url == m_baseUrl)
        return;
    m_baseUrl = url;
    // The new URL must be stored first: a listener that reads attribution during resetCache()
    // already builds the next cache from it.
    resetCache();
    emit configChanged();
}

void MapConfig::setCacheDirectory(const QString &dir)
{
    if (dir == m_cacheDir)
        return;
    m_cacheDir = dir;
    resetCache();
    emit configChanged();
}

// A pointer from tileCache() is valid only until this runs, so users must fetch it again
// afterwards.
void MapConfig::resetCache()
{
    m_cache.reset();
    emit attributionChanged();
}

TileCache *MapConfig::tileCache()
{
    if (!m_cache) {
        m_cache = std::make_unique<TileCache>(&m_network, urlTemplate(), m_cacheDir);
        connect(m_cache.get(), &TileCache::attributionChanged, this, &MapConfig::attributionChanged);
    }
    return m_cache.get();
}

// Reading the credit creates the cache if there is none yet.
QString MapConfig::attribution()
{
    return tileCache()->attribution();
}

QQmlComponent *MapConfig::tileLayerOrNull(bool enabled)
{
    if (!enabled)
        return nullptr;
    if (!m_component) {
        QQmlEngine *engine = qmlEngine(this);
        // An object no QML engine knows has no engine to build with; nothing is stored, so a later
        // call tries again.
        if (!engine)
            return nullptr;
        m_component = new QQmlComponent(engine, this);
        // The tiles, and the credit their source asks for in the lower right corner.
        m_component->setData(R"(import QtQuick
import Lunkerlog
MapTileLayer {
    anchors.fill: parent
    config: MapConfig
    Text {
        objectName: "map_attribution"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: text !== ""
        text: MapConfig.attribution
        font.pixelSize: 10
        color: "#4A4F57"
        leftPadding: 4
        rightPadding: 4
        topPadding: 1
        bottomPadding: 1
        Rectangle { anchors.fill: parent; z: -1; color: "#B3FFFFFF" }
    }
}
)",
                             QUrl());
        if (m_component->isError())
            qWarning() << m_component->errors();
    }
    return m_component;
}
