#pragma once
// The stored venues inside the map viewport. A request counter drops answers that a later request
// has superseded. Log tag "VenuesInViewport".

#include "venues/models/venue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class VenueListNotifier;
class VenueStorageService;

class ViewportVenuesNotifier : public QObject {
    Q_OBJECT
public:
    using Query = std::function<QCoro::Task<QList<Venue>>(double north, double east, double south, double west)>;
    explicit ViewportVenuesNotifier(Query query, QObject *parent = nullptr);
    // Asks the venue store's findInBounds.
    explicit ViewportVenuesNotifier(VenueStorageService &storage, QObject *parent = nullptr);
    // Reads the library's venue list, which holds every stored venue, with the store's bounds rule
    // (a venue's outline or point meets the bounds); asks again for the last bounds whenever that
    // list changes, so a venue added, moved or removed shows at once. Much faster than the store
    // for a map that asks on every move.
    explicit ViewportVenuesNotifier(const VenueListNotifier &list, QObject *parent = nullptr);

    const QList<Venue> &venues() const { return m_venues; }
    quint64 requestCount() const { return m_counter; }

    void setBounds(double north, double south, double east, double west);
    // Asks again for the last bounds, if any were set.
    void requery();
    void reset();
    // Wired to the settings: any change of the library root empties the list.
    void libraryRootChanged(const std::optional<QString> &root);

Q_SIGNALS:
    void venuesChanged();

private:
    Query m_query;
    QList<Venue> m_venues;
    quint64 m_counter = 0;
    struct Bounds {
        double north, south, east, west;
    };
    std::optional<Bounds> m_bounds;
    std::optional<QString> m_root;
    bool m_rootKnown = false;
};
