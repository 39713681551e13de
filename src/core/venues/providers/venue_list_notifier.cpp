/*
 * Holds the venue list in memory and keeps it in step with the storage. Loading and editing are
 * coroutines that wait for the storage first and then hand a whole new list to publish, which
 * replaces the old one and informs listeners. The object can be destroyed during a wait, so each
 * coroutine checks a QPointer before it touches a member again.
 */
#include "venues/providers/venue_list_notifier.h"

#include "utils/coro.h"
#include "utils/log.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString kTag = QStringLiteral("VenueProvider");

// Compares by character code, so upper case sorts before lower case; venues with equal names keep
// their order.
void sortByName(QList<Venue> &venues)
{
    std::stable_sort(venues.begin(), venues.end(),
                     [](const Venue &a, const Venue &b) { return QString::compare(a.name, b.name) < 0; });
}
} // namespace

VenueListNotifier::VenueListNotifier(VenueStorageService &storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{
}

// The counter goes up with each new list, which is how a running loadVenues notices that its read
// is out of date.
void VenueListNotifier::publish(QList<Venue> venues)
{
    m_venues = std::move(venues);
    ++m_published;
    Q_EMIT venuesChanged();
}

QCoro::Task<void> VenueListNotifier::loadVenues()
{
    QPointer<VenueListNotifier> self(this);
    QList<Venue> loaded;
    for (;;) {
        // Noted before the read starts: if m_published is 4 and an upsert makes it 5 meanwhile,
        // the venues are read again.
        const quint64 published = m_published;
        const std::optional<QString> root = m_storage.root();
        QCoro::Task<QList<Venue>> reading = m_storage.loadAll();
        loaded = co_await reading;
        if (!self)
            co_return;
        if (m_published == published && m_storage.root() == root)
            break; // else the list read may miss a write published meanwhile, or be another library's
    }
    const auto n = loaded.size();
    publish(std::move(loaded));
    Log::info(kTag, QStringLiteral("Loaded %1 venues").arg(n));
}

QCoro::Task<void> VenueListNotifier::upsertVenue(Venue venue)
{
    QPointer<VenueListNotifier> self(this);
    co_await m_storage.save(venue);
    if (!self)
        co_return;
    // Copied after the wait, so edits published in the meantime are kept.
    QList<Venue> next = m_venues;
    bool replaced = false;
    for (auto &v : next)
        if (v.name == venue.name) {
            v = venue;
            replaced = true;
        }
    // A replaced venue has the same name and so keeps its place; only a new one needs sorting.
    if (!replaced) {
        next.append(venue);
        sortByName(next);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Upserted venue: ") + venue.name);
}

QCoro::Task<void> VenueListNotifier::updateVenue(Venue venue)
{
    QPointer<VenueListNotifier> self(this);
    co_await m_storage.save(venue);
    if (!self)
        co_return;
    // Unlike upsertVenue this adds nothing: with an unknown name the same list is published again.
    QList<Venue> next = m_venues;
    for (auto &v : next)
        if (v.name == venue.name)
            v = venue;
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Updated venue: ") + venue.name);
}

QCoro::Task<void> VenueListNotifier::deleteVenue(QString name)
{
    QPointer<VenueListNotifier> self(this);
    co_await m_storage.remove(name);
    if (!self)
        co_return;
    QList<Venue> next = m_venues;
    next.removeIf([&](const Venue &v) { return v.name == name; });
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Deleted venue: ") + name);
}

void VenueListNotifier::libraryRootChanged(const std::optional<QString> &root)
{
    // Without a root nothing is loaded and the list stays. The missing root is remembered, so the
    // same library loads again when it returns.
    const bool changed = root && root != m_root;
    m_root = root;
    if (changed)
        scheduleLoad();
}

void VenueListNotifier::scheduleLoad()
{
    // The pointer is a parameter because a coroutine copies its parameters into its own frame,
    // while captures would go with the lambda. Errors are caught here since nobody awaits the
    // detached task.
    auto run = [](QPointer<VenueListNotifier> self) -> QCoro::Task<void> {
        try {
            if (self)
                co_await self->loadVenues();
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Loading venues failed"), e);
        }
    };
    QTimer::singleShot(0, this, [this, run] { startDetached(this, run(QPointer<VenueListNotifier>(this))); });
}
