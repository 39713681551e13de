#pragma once
// Downloaded venues that have a newer catalogue version. Exists while a screen watches it.

#include "providers/async_status.h"

#include <QObject>
#include <QSet>
#include <QString>

class VenueApiService;
class VenueListNotifier;

class VenueUpdateCheck : public QObject {
    Q_OBJECT
public:
    VenueUpdateCheck(const VenueApiService &api, const VenueListNotifier &venues, QObject *parent = nullptr);
    AsyncStatus status() const { return m_status; }
    const QSet<QString> &ids() const { return m_ids; }
    const QString &errorText() const { return m_error; }
    void refresh();
Q_SIGNALS:
    void resultChanged();

private:
    const VenueApiService &m_api;
    const VenueListNotifier &m_venues;
    AsyncStatus m_status = AsyncStatus::Loading;
    QSet<QString> m_ids;
    QString m_error;
    quint64 m_generation = 0;
};
