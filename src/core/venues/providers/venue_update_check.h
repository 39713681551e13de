#pragma once
// Downloaded venues that have a newer catalogue version. Exists while a screen watches it.

#include "providers/async_query.h"

#include <QSet>
#include <QString>

class VenueApiService;
class VenueListNotifier;

class VenueUpdateCheck : public AsyncQuery {
    Q_OBJECT
public:
    VenueUpdateCheck(const VenueApiService &api, const VenueListNotifier &venues, QObject *parent = nullptr);
    const QSet<QString> &ids() const { return m_ids; }
    void refresh();

private:
    const VenueApiService &m_api;
    const VenueListNotifier &m_venues;
    QSet<QString> m_ids;
};
