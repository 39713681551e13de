#pragma once
// VenueStorageService: the venue store of the open library. Opens the library's venue.db, imports
// the legacy per-venue JSON files once, answers the venue list and viewport queries, saves and
// deletes venues, and fills the catalogue with the service's popular venues of one country.
// Log tag "VenueStorage".

#include "services/service_client.h"
#include "venues/data/venues_dao.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// What one popular venue sync did.
struct PopularSyncReport {
    enum class Outcome {
        completed,    // the answer was stored (counts below)
        notConfigured,
        lockBusy,     // another synchronisation holds the library's lock
        dropped,      // another library was opened while the request was under way
        refused,      // the service answered with an HTTP error status (`status`)
        failed,       // network or format failure (`error`)
    };
    Outcome outcome = Outcome::notConfigured;
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    int refused = 0; // venues the service sent outside the store's range rules (logged, not stored)
    int status = 0;
    QString error;
    qint64 elapsedMs = 0;
};

class VenueStorageService {
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kPopularTimeout{10000};

    explicit VenueStorageService(const ServiceClient &client, Duration popularTimeout = kPopularTimeout);
    ~VenueStorageService();
    VenueStorageService(const VenueStorageService &) = delete;
    VenueStorageService &operator=(const VenueStorageService &) = delete;

    // Opens <root>/Lunkerlog/venue.db (closing another library's) and runs the legacy import.
    // Throws std::invalid_argument for an empty root.
    QCoro::Task<void> configure(QString root);
    bool isConfigured() const { return m_dao != nullptr; }
    std::optional<QString> root() const { return m_root; }

    QCoro::Task<QList<Venue>> loadAll();
    QCoro::Task<void> save(Venue venue);
    // Deletes every venue with that name.
    QCoro::Task<void> remove(QString name);
    QCoro::Task<QList<Venue>> findInBounds(double north, double east, double south, double west);
    // Never fails: logs, and returns what it did.
    QCoro::Task<PopularSyncReport> syncPopularVenues(QString countryCode);

    // Legacy files moved to quarantine by the last import (files that could not be moved stay
    // in the venues folder and are not counted).
    int quarantinedCount() const { return m_quarantined; }

    static Venue _venueFromServerJson(const nlohmann::ordered_json &json, const QString &fallbackCountryCode)
    {
        return ::venueFromServerJson(json, fallbackCountryCode);
    }

private:
    QString libraryFolder() const;
    void runLegacyImport();
    // Moves an unreadable legacy file into quarantine under a free name; false when it stays put.
    bool quarantine(const QString &filePath);
    // True while the library `root` is still the open one.
    bool stillOn(const std::optional<QString> &root) const;
    QCoro::Task<PopularSyncReport> fetchAndStorePopular(QString countryCode, std::optional<QString> root);

    const ServiceClient &m_client;
    Duration m_popularTimeout;
    std::unique_ptr<VenueDatabase> m_database;
    std::unique_ptr<VenuesDao> m_dao;
    std::optional<QString> m_root;
    int m_quarantined = 0;
};

// Gives the folder of a downloaded venue's images. This build keeps the service's image file names
// in `imagePaths` and downloads nothing, so it answers an empty list for every venue.
class VenueImageService {
public:
    QCoro::Task<QStringList> getImageDirectory(QString venueId);
};
