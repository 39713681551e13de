/*
 * Presents one catalogue venue package as properties for QML and saves it into the user's library.
 * Getters compute their values from the held package on each read, while the nearby catches and
 * the tile setting also come from the services given to attach(), which componentComplete() calls
 * with those of the QML engine. Setting a package or a change in the services emits the matching
 * signal, so bindings read again. download() runs a coroutine that may ask first, then saves,
 * reports the outcome and requests closing on success.
 */
#include "shared_venue_detail_state.h"

#include <QQmlEngine>

#include "app/app_services.h"
#include "app/qml_singletons.h"
#include "models/poi_type.h"
#include "utils/coro.h"
#include "venues/providers/venue_list_model.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_download.h"

namespace {
// The Material 500 shade of the colour names the point-of-interest types use.
QString materialColorHex(const QString &name)
{
    static const QHash<QString, QString> shades = {
        {QStringLiteral("green"), QStringLiteral("#4CAF50")},   {QStringLiteral("blueGrey"), QStringLiteral("#607D8B")},
        {QStringLiteral("orange"), QStringLiteral("#FF9800")},  {QStringLiteral("indigo"), QStringLiteral("#3F51B5")},
        {QStringLiteral("cyan"), QStringLiteral("#00BCD4")},    {QStringLiteral("brown"), QStringLiteral("#795548")},
        {QStringLiteral("teal"), QStringLiteral("#009688")},    {QStringLiteral("grey"), QStringLiteral("#9E9E9E")},
        {QStringLiteral("deepPurple"), QStringLiteral("#673AB7")},
    };
    // A colour name outside the table gets the deepPurple shade.
    return shades.value(name, QStringLiteral("#673AB7"));
}
} // namespace

SharedVenueDetailState::SharedVenueDetailState(QObject *parent) : QObject(parent) {}

void SharedVenueDetailState::componentComplete()
{
    // An object created outside QML has no engine; it stays without services until attach() is
    // called directly.
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void SharedVenueDetailState::attach(AppServices &services)
{
    // Attaching a second time would double the connections below, and each change would then be
    // signalled twice.
    if (m_app)
        return;
    m_app = &services;
    connect(&services.venueDerived(), &VenueDerivedState::venueCatchesChanged, this,
            &SharedVenueDetailState::nearbyChanged);
    connect(&services.settings(), &SettingsNotifier::stateChanged, this, &SharedVenueDetailState::settingsChanged);
    // Bindings read before this point got empty or false answers, so they are told to read again.
    Q_EMIT nearbyChanged();
    Q_EMIT settingsChanged();
}

QVariant SharedVenueDetailState::packageValue() const
{
    return QVariant::fromValue(m_package);
}

void SharedVenueDetailState::setPackage(const QVariant &value)
{
    // A value that holds no package, such as the invalid one packageAt() gives for a bad row,
    // leaves the current package in place.
    if (value.canConvert<VenuePackage>())
        setPackage(value.value<VenuePackage>());
}

void SharedVenueDetailState::setPackage(const VenuePackage &package)
{
    m_package = package;
    Q_EMIT packageChanged();
    // The nearby catches depend on the venue as well as on the catches, so a new package changes
    // them too.
    Q_EMIT nearbyChanged();
}

QString SharedVenueDetailState::subtitle() const
{
    return typeLabel() + QStringLiteral(" · ") + m_package.venue.region;
}

bool SharedVenueDetailState::hasOutline() const
{
    // Fewer than three points enclose no area; zoom() then uses 13 instead of 12.
    return m_package.venue.boundaryPoints && m_package.venue.boundaryPoints->size() >= 3;
}

QVariantList SharedVenueDetailState::outline() const
{
    QVariantList points;
    if (!hasOutline())
        return points;
    // The QVariant wrapper keeps each point a nested pair. Appending the bare list would splice it
    // in: points (1, 2) and (3, 4) would become [1, 2, 3, 4] rather than [[1, 2], [3, 4]].
    for (const BoundaryPoint &p : *m_package.venue.boundaryPoints)
        points.append(QVariant(QVariantList{p[0], p[1]}));
    return points;
}

QVariantList SharedVenueDetailState::pois() const
{
    QVariantList out;
    for (const PoiData &p : m_package.pois) {
        const PoiTypeInfo info = getPoiTypeInfo(p.type);
        out.append(QVariantMap{{QStringLiteral("type"), p.type},
                               {QStringLiteral("label"), p.label.value_or(info.label)},
                               {QStringLiteral("icon"), info.icon},
                               {QStringLiteral("color"), materialColorHex(info.color)},
                               {QStringLiteral("latitude"), p.latitude},
                               {QStringLiteral("longitude"), p.longitude}});
    }
    return out;
}

QStringList SharedVenueDetailState::nearbyCatchIds() const
{
    QStringList ids;
    if (!m_app)
        return ids;
    for (const Catch &c : catalogueVenueNearbyCatches(m_package.venue, m_app->venueDerived().catches()))
        ids.append(c.id);
    return ids;
}

QVariantList SharedVenueDetailState::nearbyCatches() const
{
    QVariantList out;
    if (!m_app)
        return out;
    for (const Catch &c : catalogueVenueNearbyCatches(m_package.venue, m_app->venueDerived().catches())) {
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("latitude"), c.latitude},
                               {QStringLiteral("longitude"), c.longitude}});
    }
    return out;
}

bool SharedVenueDetailState::tilesEnabled() const
{
    return m_app && m_app->settings().mapTilesEnabled();
}

void SharedVenueDetailState::setDownloading(bool on)
{
    if (on == m_downloading)
        return;
    m_downloading = on;
    Q_EMIT downloadingChanged();
}

void SharedVenueDetailState::download()
{
    if (!m_app || m_downloading)
        return;
    // Set before the coroutine starts and kept while the question is open, so a second tap cannot
    // start another run.
    setDownloading(true);
    // The lambda captures nothing: its parameters live in the coroutine frame, whereas captures
    // would dangle once download() returns. The QPointers turn null if the state or the services
    // go away during a wait.
    auto run = [](QPointer<SharedVenueDetailState> self, QPointer<AppServices> app,
                  VenuePackage package) -> QCoro::Task<void> {
        bool exists = false;
        for (const Venue &v : app->venueList().venues())
            exists = exists || v.id == package.venue.id;
        if (exists) {
            QCoro::Task<QString> asking = app->prompts().ask(
                QStringLiteral("Venue already exists"),
                QStringLiteral("This venue is already in your library. Download the latest version?"),
                {{QStringLiteral("Cancel"), QStringLiteral("venue_exists_cancel")},
                 {QStringLiteral("Update"), QStringLiteral("venue_exists_update")}},
                QStringLiteral("venue_exists_dialog"));
            const QString choice = co_await asking;
            // Any answer but "Update" cancels. The services are checked again because they may
            // have gone while the question was open.
            if (choice != QLatin1String("Update") || !app) {
                if (self)
                    self->setDownloading(false);
                co_return;
            }
        }
        // Copied now because the package is moved from in the next step and the message still
        // needs its name.
        const QString name = package.venue.name;
        try {
            QCoro::Task<void> saving = saveVenuePackage(std::move(package), &app->venueList(), &app->database(), &app->pois());
            co_await saving;
            if (self && app) {
                app->prompts().message(QStringLiteral("Downloaded \"") + name + QStringLiteral("\""));
                // The flag drops before closeRequested, so its handlers already see the download
                // as over.
                self->setDownloading(false);
                Q_EMIT self->closeRequested();
            }
        } catch (const std::exception &e) {
            // A failure sends no closeRequested, and clearing the flag lets the user try again.
            if (self && app) {
                app->prompts().message(QStringLiteral("Download failed: ") + errorText(e));
                self->setDownloading(false);
            }
        }
    };
    // The package is passed as a copy, so setting another one during the question does not change
    // what is saved.
    QCoro::Task<void> running = run(QPointer<SharedVenueDetailState>(this), m_app, m_package);
    startDetached(this, std::move(running));
}
