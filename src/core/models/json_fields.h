#pragma once
// Typed access to the keys of a record's JSON object, shared by the journal record readers and
// writers. Every reader failure is a RecordFormatError naming the key.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

#include "utils/dates.h"

namespace jsonfields {

using Json = nlohmann::ordered_json;

// Throws unless `j` is a JSON object.
void requireObject(const Json &j, const char *recordName);

// Text. A missing or null optional key gives nothing.
QString requiredString(const Json &j, const char *key);
std::optional<QString> optionalString(const Json &j, const char *key);
// "id": a string, or missing or null, which gives the empty id.
QString idField(const Json &j);

// Reals accept any JSON number, integer or not.
double requiredReal(const Json &j, const char *key);
std::optional<double> optionalReal(const Json &j, const char *key);

// Integers must be JSON integers (3, not 3.0) that fit an int.
std::optional<int> optionalInt(const Json &j, const char *key);

// ISO 8601 date-times.
DateTime requiredDate(const Json &j, const char *key);
std::optional<DateTime> optionalDate(const Json &j, const char *key);

// An array whose every element is a string.
QStringList stringList(const Json &value, const char *key);
QStringList requiredStringList(const Json &j, const char *key);

// Writers: absent values become null.
Json toJson(const QString &s);
Json toJson(const std::optional<QString> &s);
Json toJson(const std::optional<double> &v);
Json toJson(const std::optional<int> &v);
Json toJson(const QStringList &list);
Json toJson(const DateTime &d);
Json toJson(const std::optional<DateTime> &d);

QString fromUtf8(const std::string &s);

} // namespace jsonfields
