#pragma once
// Catalogue venues suggested for catches near no stored venue; asks again on every change.

#include "venues/models/venue.h"
#include "providers/async_status.h"

#include <QList>
#include <QObject>
#include <QString>

class VenueApiService;
class VenueDerivedState;
class VenueListNotifier;

class SuggestedVenuesState : public QObject {
    Q_OBJECT
public:
    SuggestedVenuesState(const VenueApiService &api, const VenueListNotifier &venues,
                         const VenueDerivedState &derived, QObject *parent = nullptr);
    AsyncStatus status() const { return m_status; }
    const QList<VenuePackage> &packages() const { return m_packages; }
    const QString &errorText() const { return m_error; }
    void refresh();
Q_SIGNALS:
    void resultChanged();

private:
    const VenueApiService &m_api;
    const VenueListNotifier &m_venues;
    const VenueDerivedState &m_derived;
    AsyncStatus m_status = AsyncStatus::Loading;
    QList<VenuePackage> m_packages;
    QString m_error;
    quint64 m_generation = 0;
};
