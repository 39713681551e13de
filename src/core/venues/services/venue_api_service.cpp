/*
 * Sends the four catalogue requests through m_client and turns the JSON answers into venue
 * packages or ids. Each method awaits the answer, lets requireAnswer throw when none came, checks
 * the status and only then parses. The search and the single venue send the user's headers and
 * throw on a status other than 200; the nearby search and the update check send no user headers
 * and return an empty result instead. Malformed JSON throws in all four.
 */
#include "venues/services/venue_api_service.h"

#include "utils/log.h"
#include "utils/numbers.h"

namespace {

const QString kTag = QStringLiteral("VenueApiService");

// The pointer pair limits the parse to the body's own size. Text that is not valid JSON, an empty
// body included, makes the library throw its parse_error, which passes through the methods below
// to the caller.
nlohmann::ordered_json parseBody(const ServiceResponse &response)
{
    return nlohmann::ordered_json::parse(response.body.constData(), response.body.constData() + response.body.size());
}

// Lets the search log tell an absent filter, shown as null, from an empty one.
QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

// The packages of an answer array; a package outside the store's range rules is refused and
// logged, the others are kept. Packages that cannot be read at all fail the answer.
QList<VenuePackage> packagesOf(const nlohmann::ordered_json &array)
{
    QList<VenuePackage> packages;
    for (const auto &element : array) {
        // Reading stays outside the try, so its exceptions leave the loop and lose the packages
        // gathered so far, while a range error costs one element: three elements with the second
        // out of range give two packages.
        VenuePackage package = venuePackageFromServerJson(element);
        try {
            checkServicePackageRanges(package);
        } catch (const VenueRangeError &e) {
            Log::warn(kTag, QStringLiteral("Venue refused"), e);
            continue;
        }
        packages.append(std::move(package));
    }
    return packages;
}

// An absent member and an explicit null both give nullopt, so the caller picks the default; a
// value such as 3.0 or "3" throws, since the library counts neither as an integer.
std::optional<qint64> optionalCount(const nlohmann::ordered_json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer())
        throw VenueFormatError(std::string("Search answer member \"") + key + "\" is not an integer");
    return it->get<qint64>();
}

} // namespace

// The client and auth are held by reference and pointer, not copied: both must outlive this
// object, and the object must outlive the tasks it returns, because their coroutines work through
// `this`.
VenueApiService::VenueApiService(const ServiceClient &client, const AuthHeaderSource *auth, Duration timeout)
    : m_client(client), m_auth(auth), m_timeout(timeout)
{
}

HeaderList VenueApiService::authHeaders() const
{
    return m_auth ? m_auth->authHeaders() : HeaderList{};
}

// The filters arrive by value so that the coroutine owns them across co_await; the log line after
// the answer still reads them.
QCoro::Task<VenueSearchResult> VenueApiService::searchVenues(std::optional<QString> countryCode,
                                                             std::optional<QString> query,
                                                             std::optional<VenueType> type,
                                                             std::optional<QString> region, int page, int size) const
{
    QList<QPair<QString, QString>> items{{QStringLiteral("page"), QString::number(page)},
                                         {QStringLiteral("size"), QString::number(size)}};
    if (query && !query->isEmpty())
        items.append({QStringLiteral("q"), *query});
    if (type)
        items.append({QStringLiteral("type"), venueTypeName(*type)});
    // Unlike the search text and the country, an empty region is sent, as "region=", so an empty
    // string and nullopt give different requests.
    if (region)
        items.append({QStringLiteral("region"), *region});
    if (countryCode && !countryCode->isEmpty())
        items.append({QStringLiteral("countryCode"), *countryCode});

    const ServiceResponse response =
        co_await m_client.get(QStringLiteral("/api/venues"), formQuery(items), authHeaders(), m_timeout);
    requireAnswer(response);
    if (response.status != 200)
        throw VenueHttpError("Search failed: " + std::to_string(response.status), response.status);

    const auto body = parseBody(response);
    if (!body.is_object())
        throw VenueFormatError("Search answer is not a JSON object");
    const auto content = body.find("content");
    if (content == body.end() || !content->is_array())
        throw VenueFormatError("Search answer has no \"content\" array");
    VenueSearchResult result;
    result.content = packagesOf(*content);
    result.totalPages = optionalCount(body, "totalPages").value_or(1);
    // The fallback counts the packages kept, not those received: 20 sent and 1 refused give 19
    // when totalElements is missing.
    result.totalElements = optionalCount(body, "totalElements").value_or(result.content.size());

    // One pass over the pattern: the user's text may itself hold "%1".
    Log::info(kTag, QStringLiteral("Search venues: q=%1 type=%2 region=%3 country=%4 -> %5 results")
                        .arg(orNull(query),
                             type ? QStringLiteral("VenueType.") + venueTypeName(*type) : QStringLiteral("null"),
                             orNull(region), orNull(countryCode), QString::number(result.content.size())));
    co_return result;
}

QCoro::Task<QList<VenuePackage>> VenueApiService::findNearbyVenues(double latitude, double longitude,
                                                                   double radiusKm, int size) const
{
    Log::info(kTag, QStringLiteral("Finding nearby venues at %1,%2 radius=%3km")
                        .arg(shortestDecimal(latitude), shortestDecimal(longitude), shortestDecimal(radiusKm)));
    const QUrlQuery query = formQuery({{QStringLiteral("lat"), shortestDecimal(latitude)},
                                       {QStringLiteral("lng"), shortestDecimal(longitude)},
                                       {QStringLiteral("radiusKm"), shortestDecimal(radiusKm)},
                                       {QStringLiteral("size"), QString::number(size)}});
    const ServiceResponse response = co_await m_client.get(QStringLiteral("/api/venues/nearby"), query, {}, m_timeout);
    requireAnswer(response);
    // An empty list can thus mean a refused request as well as no venue nearby; only the log tells
    // them apart. A request without any answer has already thrown above.
    if (response.status != 200) {
        Log::warn(kTag, QStringLiteral("Nearby venues failed: status %1").arg(response.status));
        co_return QList<VenuePackage>{};
    }
    const auto body = parseBody(response);
    if (!body.is_array())
        throw VenueFormatError("Nearby venues answer is not a JSON array");
    const QList<VenuePackage> packages = packagesOf(body);
    Log::info(kTag, QStringLiteral("Found %1 nearby venues").arg(packages.size()));
    co_return packages;
}

QCoro::Task<QSet<QString>> VenueApiService::checkUpdates(QList<IdAndVersion> entries) const
{
    Log::info(kTag, QStringLiteral("Checking updates for %1 venues").arg(entries.size()));
    nlohmann::ordered_json payload = nlohmann::ordered_json::array();
    for (const auto &e : entries) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        item["id"] = e.id.toStdString();
        // A venue without a version keeps the key with a JSON null, as in
        // {"id":"a","version":null}, rather than leaving it out.
        if (e.version)
            item["version"] = *e.version;
        else
            item["version"] = nullptr;
        payload.push_back(std::move(item));
    }
    const std::string text = payload.dump();
    HeaderList headers;
    headers.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")));
    const ServiceResponse response = co_await m_client.postJson(QStringLiteral("/api/venues/check-updates"),
                                                                QByteArray::fromStdString(text), headers, m_timeout);
    requireAnswer(response);
    if (response.status != 200) {
        Log::warn(kTag, QStringLiteral("Check updates failed: status %1").arg(response.status));
        co_return QSet<QString>{};
    }
    const auto body = parseBody(response);
    if (!body.is_array())
        throw VenueFormatError("Update check answer is not a JSON array");
    // The set drops repeated ids and the answer's order; one element of another type fails the
    // whole check.
    QSet<QString> ids;
    for (const auto &element : body) {
        if (!element.is_string())
            throw VenueFormatError("Update check answer holds an id that is not a string");
        ids.insert(QString::fromStdString(element.get<std::string>()));
    }
    co_return ids;
}

// For the id "a/b" the path ends in "a%2Fb", so the slash does not start a new segment.
// Percent-encoded text is plain ASCII, which is why fromLatin1 loses nothing.
QCoro::Task<VenuePackage> VenueApiService::getVenue(QString id) const
{
    // The id becomes one path segment: encode it so that it cannot reach another path.
    const QString path = QStringLiteral("/api/venues/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    const ServiceResponse response = co_await m_client.get(path, {}, authHeaders(), m_timeout);
    requireAnswer(response);
    if (response.status != 200)
        throw VenueHttpError("Venue not found: " + std::to_string(response.status), response.status);
    VenuePackage package = venuePackageFromServerJson(parseBody(response));
    checkServicePackageRanges(package); // one record: refusing it fails the request
    co_return package;
}
