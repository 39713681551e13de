#include "venues/providers/venue_update_check.h"

#include "utils/log.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_api_service.h"

#include <QPointer>

VenueUpdateCheck::VenueUpdateCheck(const VenueApiService &api, const VenueListNotifier &venues, QObject *parent)
    : QObject(parent), m_api(api), m_venues(venues)
{
    connect(&venues, &VenueListNotifier::venuesChanged, this, &VenueUpdateCheck::refresh);
    refresh();
}

void VenueUpdateCheck::refresh()
{
    const quint64 generation = ++m_generation;
    const QList<IdAndVersion> entries = venuesToCheckForUpdates(m_venues.venues());
    if (entries.isEmpty()) {
        m_ids.clear();
        m_error.clear();
        m_status = AsyncStatus::Ready;
        Q_EMIT resultChanged();
        return;
    }
    m_status = AsyncStatus::Loading;
    Q_EMIT resultChanged();
    auto run = [](QPointer<VenueUpdateCheck> self, QCoro::Task<QSet<QString>> task,
                  quint64 generation) -> QCoro::Task<void> {
        std::optional<QSet<QString>> ids;
        QString error;
        try {
            ids = co_await std::move(task);
        } catch (const std::exception &e) {
            error = ::errorText(e);
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (ids) {
            self->m_ids = std::move(*ids);
            self->m_status = AsyncStatus::Ready;
        } else {
            self->m_error = error;
            self->m_status = AsyncStatus::Failed;
        }
        Q_EMIT self->resultChanged();
    };
    QCoro::connect(run(QPointer<VenueUpdateCheck>(this), m_api.checkUpdates(entries), generation), this, [] {});
}
