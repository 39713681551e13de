/*
 * Looks up a weather code in one constant table and returns its text or its emoji as a QString.
 * Both public functions go through findEntry, so they accept the same codes, and an absent code
 * ends like an unlisted one: a null pointer inside, an empty optional outside.
 */
#include "utils/weather_codes.h"

#include <iterator>

namespace {

struct WmoEntry {
    int code;
    // Both texts are zero-terminated UTF-16 literals, as QString::fromUtf16 needs when it is given
    // no length.
    const char16_t *condition;
    const char16_t *icon; // emoji text, variation selector U+FE0F included where it belongs
};

// The codes have gaps (3 is followed by 45), so a code is searched for and cannot serve as an
// index.
constexpr WmoEntry kWmoTable[] = {
    {0, u"Clear sky", u"\u2600\uFE0F"},
    {1, u"Mainly clear", u"\U0001F324\uFE0F"},
    {2, u"Partly cloudy", u"\u26C5"},
    {3, u"Overcast", u"\u2601\uFE0F"},
    {45, u"Fog", u"\U0001F32B\uFE0F"},
    {48, u"Depositing rime fog", u"\U0001F32B\uFE0F"},
    {51, u"Light drizzle", u"\U0001F326\uFE0F"},
    {53, u"Moderate drizzle", u"\U0001F326\uFE0F"},
    {55, u"Dense drizzle", u"\U0001F326\uFE0F"},
    {56, u"Light freezing drizzle", u"\U0001F326\uFE0F"},
    {57, u"Dense freezing drizzle", u"\U0001F326\uFE0F"},
    {61, u"Slight rain", u"\U0001F327\uFE0F"},
    {63, u"Moderate rain", u"\U0001F327\uFE0F"},
    {65, u"Heavy rain", u"\U0001F327\uFE0F"},
    {66, u"Light freezing rain", u"\U0001F327\uFE0F"},
    {67, u"Heavy freezing rain", u"\U0001F327\uFE0F"},
    {71, u"Slight snow", u"\U0001F328\uFE0F"},
    {73, u"Moderate snow", u"\U0001F328\uFE0F"},
    {75, u"Heavy snow", u"\U0001F328\uFE0F"},
    {77, u"Snow grains", u"\U0001F328\uFE0F"},
    {80, u"Slight rain showers", u"\U0001F327\uFE0F"},
    {81, u"Moderate rain showers", u"\U0001F327\uFE0F"},
    {82, u"Violent rain showers", u"\U0001F327\uFE0F"},
    {85, u"Slight snow showers", u"\U0001F328\uFE0F"},
    {86, u"Heavy snow showers", u"\U0001F328\uFE0F"},
    {95, u"Thunderstorm", u"\u26C8\uFE0F"},
    {96, u"Thunderstorm with slight hail", u"\u26C8\uFE0F"},
    {99, u"Thunderstorm with heavy hail", u"\u26C8\uFE0F"},
};

// Scans the table from the top. The pointer refers to a constant with static lifetime, so it stays
// valid after the call.
const WmoEntry *findEntry(std::optional<int> code)
{
    if (!code)
        return nullptr;
    for (const auto &entry : kWmoTable)
        if (entry.code == *code)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<QString> wmoCodeToCondition(std::optional<int> code)
{
    const WmoEntry *entry = findEntry(code);
    if (!entry)
        return std::nullopt;
    return QString::fromUtf16(entry->condition);
}

std::optional<QString> wmoCodeToIcon(std::optional<int> code)
{
    const WmoEntry *entry = findEntry(code);
    if (!entry)
        return std::nullopt;
    return QString::fromUtf16(entry->icon);
}
