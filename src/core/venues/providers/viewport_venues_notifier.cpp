/*
 * Keeps the venues found for the last requested map bounds, read through the query given at
 * construction. setBounds stores the bounds and starts a detached task; its answer replaces
 * m_venues and is signalled only while its number still equals m_counter, which each new request
 * and each reset raise. A failed query is logged and leaves the previous venues in place.
 */
#include "venues/providers/viewport_venues_notifier.h"

#include "utils/coro.h"
#include "utils/log.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_storage_service.h"

#include <QPointer>

ViewportVenuesNotifier::ViewportVenuesNotifier(Query query, QObject *parent)
    : QObject(parent), m_query(std::move(query))
{
}

ViewportVenuesNotifier::ViewportVenuesNotifier(VenueStorageService &storage, QObject *parent)
    : ViewportVenuesNotifier(
          [&storage](double n, double e, double s, double w) { return storage.findInBounds(n, e, s, w); }, parent)
{
}

ViewportVenuesNotifier::ViewportVenuesNotifier(const VenueListNotifier &list, QObject *parent)
    : ViewportVenuesNotifier(
          [&list](double n, double e, double s, double w) -> QCoro::Task<QList<Venue>> {
              co_return venuesInBounds(list.venues(), n, e, s, w);
          },
          parent)
{
    connect(&list, &VenueListNotifier::venuesChanged, this, &ViewportVenuesNotifier::requery);
}

void ViewportVenuesNotifier::requery()
{
    if (m_bounds)
        setBounds(m_bounds->north, m_bounds->south, m_bounds->east, m_bounds->west);
}

void ViewportVenuesNotifier::setBounds(double north, double south, double east, double west)
{
    m_bounds = Bounds{north, south, east, west};
    const quint64 request = ++m_counter;
    // Captures nothing on purpose: a coroutine keeps copies of its parameters but not of the
    // closure's captures, and this closure is gone once setBounds returns.
    auto run = [](QPointer<ViewportVenuesNotifier> self, QCoro::Task<QList<Venue>> task,
                  quint64 request) -> QCoro::Task<void> {
        try {
            QList<Venue> answer = co_await std::move(task);
            if (self && self->m_counter == request) {
                self->m_venues = std::move(answer);
                Q_EMIT self->venuesChanged();
            }
        } catch (const std::exception &e) {
            Log::warn(QStringLiteral("VenuesInViewport"), QStringLiteral("findInBounds failed"), e);
        }
    };
    // The query takes north, east, south, west, unlike setBounds; all are doubles, so a swapped
    // pair would still compile.
    startDetached(this, run(QPointer<ViewportVenuesNotifier>(this), m_query(north, east, south, west), request));
}

void ViewportVenuesNotifier::reset()
{
    // Makes a pending answer stale, so it cannot refill the emptied list.
    ++m_counter;
    m_venues.clear();
    Q_EMIT venuesChanged();
}

void ViewportVenuesNotifier::libraryRootChanged(const std::optional<QString> &root)
{
    // The first root reported is just the baseline; without m_rootKnown it would differ from the
    // unset m_root and cause a reset.
    const bool changed = m_rootKnown && root != m_root;
    m_root = root;
    m_rootKnown = true;
    if (changed)
        reset();
}
