#pragma once
// The country registry: for each country the application serves, its name, default map centre and
// zoom, what a region is called there with the region names, and the fish species of its species
// lists. Loaded once at start-up from the packaged ":/shared/countries.json"; built-in data stands
// in until then and for codes it does not know.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>

struct CountryConfig {
    QString name;
    double lat = 0.0;
    double lng = 0.0;
    double zoom = 0.0;
    QString regionLabel;
    QStringList regions;
    QStringList species;

    // Throws CountryDataError when a key has the wrong type or a required one is missing.
    static CountryConfig fromJson(const nlohmann::json &object);
    bool operator==(const CountryConfig &) const = default;
};

class CountryDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Country code → configuration, in the order of the data file. Read-only once built.
class CountryConfigMap {
public:
    using Entry = QPair<QString, CountryConfig>;

    void insertOrReplace(const QString &code, const CountryConfig &config); // a repeated code keeps its place
    bool contains(const QString &code) const { return m_index.contains(code); }
    const CountryConfig *find(const QString &code) const;
    QStringList codes() const;
    qsizetype size() const { return m_entries.size(); }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

using CountryListEntry = QPair<QString, QString>; // (code, name)

class CountryConfigRegistry {
public:
    static constexpr const char *kResourcePath = ":/shared/countries.json";

    // Reads the packaged data file once; throws CountryDataError when it is missing or malformed.
    QCoro::Task<void> load();
    // Replaces the loaded data with `json` (an array of objects with "code" and the config keys).
    void loadFromString(const QString &json);
    bool isLoaded() const { return m_loaded; }

    const CountryConfigMap &countryConfigs() const;
    const QList<CountryListEntry> &allCountries() const;
    CountryConfig configForCountry(const QString &code) const;
    QStringList speciesForCountry(const QString &code) const;

    static const CountryConfigMap &fallbackConfigs();
    static const QList<CountryListEntry> &fallbackCountries();
    static const CountryConfig &otherConfig();
    // Countries listed for choice although the registry has no configuration for them.
    static const QList<CountryListEntry> &countriesWithoutConfig();

private:
    bool m_loaded = false;
    CountryConfigMap m_configs;
    QList<CountryListEntry> m_countries;
};
