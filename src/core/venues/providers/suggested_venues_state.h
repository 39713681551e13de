#pragma once
// Catalogue venues suggested for catches near no stored venue; asks again on every change.

#include "providers/async_query.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>

class VenueApiService;
class VenueDerivedState;
class VenueListNotifier;

class SuggestedVenuesState : public AsyncQuery {
    Q_OBJECT
public:
    SuggestedVenuesState(const VenueApiService &api, const VenueListNotifier &venues,
                         const VenueDerivedState &derived, QObject *parent = nullptr);
    const QList<VenuePackage> &packages() const { return m_packages; }
    void refresh();

private:
    const VenueApiService &m_api;
    const VenueListNotifier &m_venues;
    const VenueDerivedState &m_derived;
    QList<VenuePackage> m_packages;
};
