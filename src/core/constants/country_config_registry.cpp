/*
 * Turns the JSON text of the country data into lookup tables and answers queries from them, or
 * from built-in data while nothing is loaded. load() reads the packaged resource and hands its
 * text to loadFromString(), which parses each entry through CountryConfig::fromJson and the key
 * helpers below. The result is a map from code to configuration plus a name-sorted list for
 * choosing a country. Both are swapped in together with m_loaded, the flag that countryConfigs()
 * and allCountries() consult. Per-country queries go through countryConfigs() and end at
 * otherConfig() when a code is unknown.
 */
#include "constants/country_config_registry.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {
// A missing key, null and a value of another type all fail alike, with the key named in the
// message. An empty text passes.
QString requiredString(const nlohmann::json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        throw CountryDataError(std::string("Country entry needs a string \"") + key + "\"");
    return QString::fromStdString(it->get<std::string>());
}

double requiredNumber(const nlohmann::json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number())
        throw CountryDataError(std::string("Country entry needs a number \"") + key + "\"");
    return it->get<double>();
}

// Absent and null both mean an empty list. Anything else must be an array of texts: one item of
// another type rejects the whole entry instead of being skipped.
QStringList optionalStringList(const nlohmann::json &o, const char *key)
{
    QStringList result;
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return result;
    if (!it->is_array())
        throw CountryDataError(std::string("Country entry \"") + key + "\" must be a list of texts");
    for (const auto &item : *it) {
        if (!item.is_string())
            throw CountryDataError(std::string("Country entry \"") + key + "\" must be a list of texts");
        result.append(QString::fromStdString(item.get<std::string>()));
    }
    return result;
}

// The map served until data is loaded. It goes through insertOrReplace like loaded data, so its
// index and entries agree.
CountryConfigMap makeFallbackConfigs()
{
    CountryConfig ireland;
    ireland.name = QStringLiteral("Ireland");
    ireland.lat = 53.5;
    ireland.lng = -7.5;
    ireland.zoom = 7.0;
    ireland.regionLabel = QStringLiteral("County");
    ireland.regions = {
        "Antrim", "Armagh", "Carlow",   "Cavan",  "Clare",     "Cork",      "Derry",   "Donegal",
        "Down",   "Dublin", "Fermanagh", "Galway", "Kerry",     "Kildare",   "Kilkenny", "Laois",
        "Leitrim", "Limerick", "Longford", "Louth", "Mayo",     "Meath",     "Monaghan", "Offaly",
        "Roscommon", "Sligo", "Tipperary", "Tyrone", "Waterford", "Westmeath", "Wexford", "Wicklow"};
    ireland.species = {"Bass",     "Bream",    "Brown Trout", "Char",   "Cod",       "Dace",
                       "Eel",      "Ferox Trout", "Flounder", "Gillaroo", "Hybrids", "Mackerel",
                       "Mullet",   "Perch",    "Pike",        "Pollan", "Pollock",   "Roach",
                       "Rudd",     "Salmon",   "Sea Trout",   "Sonaghan Trout", "Tench", "Wrasse"};
    CountryConfigMap map;
    map.insertOrReplace(QStringLiteral("IE"), ireland);
    return map;
}
} // namespace

CountryConfig CountryConfig::fromJson(const nlohmann::json &object)
{
    if (!object.is_object())
        throw CountryDataError("Country entry must be a JSON object");
    CountryConfig c;
    c.name = requiredString(object, "name");
    c.lat = requiredNumber(object, "lat");
    c.lng = requiredNumber(object, "lng");
    c.zoom = requiredNumber(object, "zoom");
    c.regionLabel = requiredString(object, "regionLabel");
    c.regions = optionalStringList(object, "regions");
    c.species = optionalStringList(object, "species");
    return c;
}

// m_index holds the position of each code in m_entries, so the two must change together. For codes
// IE, GB, IE the second IE overwrites the entry at position 0 and the order stays IE, GB.
void CountryConfigMap::insertOrReplace(const QString &code, const CountryConfig &config)
{
    const auto it = m_index.constFind(code);
    if (it != m_index.cend()) {
        m_entries[*it].second = config;
        return;
    }
    // The size before the append is the position the new entry is about to get, so this line has
    // to come first.
    m_index.insert(code, m_entries.size());
    m_entries.append({code, config});
}

// The pointer leads into m_entries, so a later insertion or the destruction of the map can leave
// it dangling. Null means the code is unknown.
const CountryConfig *CountryConfigMap::find(const QString &code) const
{
    const auto it = m_index.constFind(code);
    return it == m_index.cend() ? nullptr : &m_entries[*it].second;
}

QStringList CountryConfigMap::codes() const
{
    QStringList result;
    for (const auto &entry : m_entries)
        result.append(entry.first);
    return result;
}

const CountryConfigMap &CountryConfigRegistry::fallbackConfigs()
{
    static const CountryConfigMap configs = makeFallbackConfigs();
    return configs;
}

const QList<CountryListEntry> &CountryConfigRegistry::fallbackCountries()
{
    static const QList<CountryListEntry> list{{QStringLiteral("IE"), QStringLiteral("Ireland")}};
    return list;
}

// The configuration for codes the registry does not know. Its regions stay empty, so callers must
// cope with a country that has a region label but no region names.
const CountryConfig &CountryConfigRegistry::otherConfig()
{
    static const CountryConfig other = [] {
        CountryConfig c;
        c.name = QStringLiteral("Other");
        c.lat = 30.0;
        c.lng = 0.0;
        c.zoom = 2.0;
        c.regionLabel = QStringLiteral("Region");
        c.species = {"Bass",  "Bream", "Brown Trout",   "Carp",  "Catfish", "Cod",       "Eel",   "Mackerel",
                     "Perch", "Pike",  "Rainbow Trout", "Roach", "Salmon",  "Sea Trout", "Tench", "Zander"};
        return c;
    }();
    return other;
}

const QList<CountryListEntry> &CountryConfigRegistry::countriesWithoutConfig()
{
    static const QList<CountryListEntry> list{
        {"AT", "Austria"},      {"BE", "Belgium"},  {"BA", "Bosnia and Herzegovina"},
        {"BR", "Brazil"},       {"BG", "Bulgaria"}, {"CL", "Chile"},
        {"CN", "China"},        {"HR", "Croatia"},  {"CZ", "Czech Republic"},
        {"EE", "Estonia"},      {"GR", "Greece"},   {"HU", "Hungary"},
        {"IS", "Iceland"},      {"IN", "India"},    {"JP", "Japan"},
        {"LV", "Latvia"},       {"LT", "Lithuania"}, {"MX", "Mexico"},
        {"ME", "Montenegro"},   {"NI", "Nicaragua"}, {"PL", "Poland"},
        {"PT", "Portugal"},     {"RO", "Romania"},  {"RS", "Serbia"},
        {"SK", "Slovakia"},     {"SI", "Slovenia"}, {"ZA", "South Africa"},
        {"KR", "South Korea"},  {"CH", "Switzerland"}, {"TH", "Thailand"},
        {"TR", "Turkey"},       {"UA", "Ukraine"}};
    return list;
}

// There is no co_await in the body, so reading and parsing run without a pause, on the thread that
// runs the coroutine. A CountryDataError reaches the caller through the task when it is awaited.
QCoro::Task<void> CountryConfigRegistry::load()
{
    // A second call does nothing, also when the data came from loadFromString().
    if (m_loaded)
        co_return;
    QFile file(QString::fromLatin1(kResourcePath));
    if (!file.open(QIODevice::ReadOnly))
        throw CountryDataError("The country data " + std::string(kResourcePath) + " cannot be read");
    loadFromString(QString::fromUtf8(file.readAll()));
}

// Everything is built in local variables and moved into the members at the end. An exception on
// the way therefore leaves the earlier data, or the fallback state, as it was.
void CountryConfigRegistry::loadFromString(const QString &json)
{
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(json.toStdString());
    } catch (const nlohmann::json::exception &e) {
        throw CountryDataError(std::string("The country data is not valid JSON: ") + e.what());
    }
    if (!document.is_array())
        throw CountryDataError("The country data must be a JSON array");

    CountryConfigMap configs;
    for (const auto &object : document) {
        if (!object.is_object())
            throw CountryDataError("Country entry must be a JSON object");
        // The code is the map's key and not part of CountryConfig, so it is read here and not in
        // fromJson.
        const QString code = requiredString(object, "code");
        configs.insertOrReplace(code, CountryConfig::fromJson(object));
    }

    QList<CountryListEntry> countries;
    for (const auto &[code, config] : configs)
        countries.append({code, config.name});
    for (const auto &entry : countriesWithoutConfig()) {
        // A country the data file does configure is listed once, with its configuration.
        if (!configs.contains(entry.first))
            countries.append(entry);
    }
    // The names are compared by QString's operator<, which goes by character code and not by the
    // user's language. Equal names keep the order in which they were appended.
    std::stable_sort(countries.begin(), countries.end(),
                     [](const CountryListEntry &a, const CountryListEntry &b) { return a.second < b.second; });

    m_configs = std::move(configs);
    m_countries = std::move(countries);
    m_loaded = true;
}

// Both branches are lvalues of the same const type, so a reference to the stored map is returned
// and not to a temporary. Loading again changes what a held reference shows.
const CountryConfigMap &CountryConfigRegistry::countryConfigs() const
{
    return m_loaded ? m_configs : fallbackConfigs();
}

const QList<CountryListEntry> &CountryConfigRegistry::allCountries() const
{
    return m_loaded ? m_countries : fallbackCountries();
}

// Returns a copy, which stays valid when the data is loaded again. Before loading, IE gives the
// built-in Ireland and AT gives otherConfig(); AT does so after loading too unless the data has an
// entry for it.
CountryConfig CountryConfigRegistry::configForCountry(const QString &code) const
{
    const CountryConfig *config = countryConfigs().find(code);
    return config ? *config : otherConfig();
}

QStringList CountryConfigRegistry::speciesForCountry(const QString &code) const
{
    return configForCountry(code).species;
}
