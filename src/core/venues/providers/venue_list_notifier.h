#pragma once
// VenueListNotifier: the library's venues, sorted by name. Writes go through the venue store first;
// only then is a new list published and venuesChanged emitted. Loads read the store off the UI
// thread. The list identifies venues by name.
// Log tag "VenueProvider".

#include "venues/services/venue_storage_service.h"

#include <QObject>

#include <optional>

class VenueListNotifier : public QObject {
    Q_OBJECT
public:
    explicit VenueListNotifier(VenueStorageService &storage, QObject *parent = nullptr);

    const QList<Venue> &venues() const { return m_venues; }

    QCoro::Task<void> loadVenues();
    QCoro::Task<void> upsertVenue(Venue venue);
    QCoro::Task<void> updateVenue(Venue venue);
    QCoro::Task<void> deleteVenue(QString name);

    // The settings' library root: a new root that is not none schedules a reload on the next turn
    // of the event loop (the root given at creation counts as new). Wired to the settings holder.
    void libraryRootChanged(const std::optional<QString> &root);

Q_SIGNALS:
    void venuesChanged();

private:
    void publish(QList<Venue> venues);
    void scheduleLoad();

    VenueStorageService &m_storage;
    QList<Venue> m_venues;
    std::optional<QString> m_root;
    // Counts the lists published, so that a load whose read (on a worker) overlapped a write's
    // list reads again.
    quint64 m_published = 0;
};
