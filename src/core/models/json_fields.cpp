/*
 * Moves typed values between a record's fields and its JSON object. Readers look a key up through
 * find, which treats a missing key and a JSON null alike: required readers then throw, optional
 * ones return nothing. A value that is present but of the wrong type throws in both kinds. Callers
 * run requireObject first, so that a non-object is reported as such and not as a missing key. The
 * toJson overloads go the other way and turn empty optionals into null.
 */
#include "models/json_fields.h"

#include <limits>

#include "exceptions/record_format_error.h"

namespace jsonfields {

namespace {
// Being noreturn, it lets readers use a value right after their check and lets optionalInt end
// without a return.
[[noreturn]] void fail(const char *key, const char *expected)
{
    throw RecordFormatError(QStringLiteral("\"%1\" must be %2").arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

// The pointer refers into `j`, so it must not outlive the object or a change to it.
const Json *find(const Json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return nullptr;
    return &*it;
}
} // namespace

// Passing the length keeps text after an embedded NUL, which a plain C string conversion would cut
// off.
QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void requireObject(const Json &j, const char *recordName)
{
    if (!j.is_object())
        throw RecordFormatError(QStringLiteral("%1 must be a JSON object").arg(QString::fromUtf8(recordName)));
}

QString requiredString(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v || !v->is_string())
        fail(key, "a string");
    // get_ref avoids a copy but demands a string value, hence the type check before it.
    return fromUtf8(v->get_ref<const std::string &>());
}

std::optional<QString> optionalString(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "a string or null");
    return fromUtf8(v->get_ref<const std::string &>());
}

// A missing or null id becomes empty text, but an id of another type, such as 7, still throws.
QString idField(const Json &j)
{
    return optionalString(j, "id").value_or(QString());
}

double requiredReal(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v || !v->is_number())
        fail(key, "a number");
    return v->get<double>();
}

std::optional<double> optionalReal(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "a number or null");
    return v->get<double>();
}

std::optional<int> optionalInt(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    // Tested first because is_number_integer is also true for unsigned values, and one beyond the
    // int64 range would be changed by the signed read below. 3000000000 is above the int maximum
    // of 2147483647 and throws here.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<int>::max()))
            fail(key, "an integer in range");
        return int(u);
    }
    // Negative numbers from parsed text arrive here. Comparing in 64 bits before the cast keeps an
    // out-of-range value from being silently altered.
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            fail(key, "an integer in range");
        return int(i);
    }
    // Reached by anything not stored as an integer, including 3.0, which JSON parsing keeps as
    // floating point.
    fail(key, "an integer or null");
}

// Shared by both date readers, so text that does not parse throws even for an optional date; only
// missing or null counts as absent.
static DateTime parseDate(const Json &v, const char *key)
{
    if (!v.is_string())
        fail(key, "an ISO 8601 date-time string");
    const std::optional<DateTime> d = DateTime::parse(fromUtf8(v.get_ref<const std::string &>()));
    if (!d)
        fail(key, "an ISO 8601 date-time string");
    return *d;
}

DateTime requiredDate(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        fail(key, "an ISO 8601 date-time string");
    return parseDate(*v, key);
}

std::optional<DateTime> optionalDate(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    return parseDate(*v, key);
}

// Takes the array itself, not its parent; `key` only names it in the error. An empty array gives
// an empty list, while one non-string element, even null, rejects the whole list.
QStringList stringList(const Json &value, const char *key)
{
    if (!value.is_array())
        fail(key, "an array of strings");
    QStringList out;
    out.reserve(qsizetype(value.size()));
    for (const Json &e : value) {
        if (!e.is_string())
            fail(key, "an array of strings");
        out.append(fromUtf8(e.get_ref<const std::string &>()));
    }
    return out;
}

QStringList requiredStringList(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        fail(key, "an array of strings");
    return stringList(*v, key);
}

Json toJson(const QString &s)
{
    return s.toStdString();
}

Json toJson(const std::optional<QString> &s)
{
    return s ? toJson(*s) : Json(nullptr);
}

Json toJson(const std::optional<double> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

Json toJson(const std::optional<int> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

// An empty list is written as [] and not null, so requiredStringList can read it back.
Json toJson(const QStringList &list)
{
    Json a = Json::array();
    for (const QString &s : list)
        a.push_back(s.toStdString());
    return a;
}

Json toJson(const DateTime &d)
{
    return d.toIso8601().toStdString();
}

Json toJson(const std::optional<DateTime> &d)
{
    return d ? toJson(*d) : Json(nullptr);
}

} // namespace jsonfields
