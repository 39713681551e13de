/*
 * Holds the logic behind the forms for adding and editing a catch and for tagging a pin: option
 * lists, number input, unit conversion, limits and button texts. For a new catch,
 * catchInputFromForm turns the typed texts into a CatchInput in grams and millimetres, and
 * catchFromInput adds position, photo and date. For an edit, editFieldsOf produces the texts to
 * show and editedCatch compares the returned texts with them, so both calls need the same unit
 * system. The functions keep no state between calls apart from constant lists and patterns.
 */
#include "domain/catch_form.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "domain/species_names.h"
#include "models/poi_type.h"
#include "utils/numbers.h"

const QStringList &builtInMethods()
{
    static const QStringList list{"Bottom", "Feeder", "Float", "Fly", "Lure", "Spinning"};
    return list;
}

const QStringList &builtInBaits()
{
    static const QStringList list{"Boilie", "Bread", "Maggot", "Spinner", "Sweetcorn", "Worm"};
    return list;
}

const QStringList &builtInRigs()
{
    static const QStringList list{"Carolina rig", "Drop shot", "Hair rig", "Ledger", "Paternoster", "Waggler"};
    return list;
}

namespace {
const std::optional<QString> &fieldOf(const Catch &c, CatchField field)
{
    // The result refers to a member of `c` and is valid only as long as `c` is. The rig case
    // leaves the switch for the return below it, so a value outside the enum also ends in a
    // return.
    switch (field) {
    case CatchField::species:
        return c.species;
    case CatchField::method:
        return c.method;
    case CatchField::bait:
        return c.bait;
    case CatchField::rig:
        break;
    }
    return c.rig;
}

std::optional<QString> nonEmpty(const QString &text)
{
    // Text of spaces alone counts as no text, and spaces around other text are dropped.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
} // namespace

QStringList buildSuggestions(const QList<Catch> &catches, CatchField field, const QStringList &base)
{
    // Starting from the base list keeps its entries in the result even when no catch uses them.
    QSet<QString> set(base.cbegin(), base.cend());
    if (field == CatchField::species) {
        // Species are one letter case aside: a catch's species already in the base list adds
        // nothing, the others appear once, in the spelling used most.
        QSet<QString> baseKeys;
        for (const QString &b : base)
            baseKeys.insert(speciesKey(b));
        SpeciesSpellings spellings;
        QSet<QString> keys;
        for (const Catch &c : catches) {
            if (!c.species || c.species->trimmed().isEmpty() || baseKeys.contains(speciesKey(*c.species)))
                continue;
            // All spellings are gathered before any is chosen, since the one to display for a key
            // is known only after the last catch.
            spellings.add(*c.species, c.date);
            keys.insert(speciesKey(*c.species));
        }
        for (const QString &key : keys)
            set.insert(spellings.display(key));
    } else {
        for (const Catch &c : catches) {
            // Methods, baits and rigs are compared by exact text, so "Worm" and "worm" are two
            // suggestions, unlike species.
            const std::optional<QString> &value = fieldOf(c, field);
            if (value && !value->isEmpty())
                set.insert(*value);
        }
    }
    // A QSet has no fixed order, so the sort below is what makes the result the same from call to
    // call.
    QStringList sorted(set.cbegin(), set.cend());
    // QString's operator< compares UTF-16 code units, as the list promises.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QStringList extraOptions(const QStringList &suggestions, const QStringList &base)
{
    QStringList extras;
    // Keeps the order of `suggestions`; the comparison with `base` is case-sensitive.
    for (const QString &s : suggestions)
        if (!base.contains(s))
            extras << s;
    return extras;
}

QStringList dropdownOptions(const QStringList &options, const QStringList &extras, const QString &current)
{
    QStringList all;
    // Adds a text at its first appearance only, so the options come first, then the extras, and a
    // current value found in neither list goes last. That way the list still holds the value the
    // form is showing.
    auto add = [&all](const QString &text) {
        if (!all.contains(text))
            all << text;
    };
    for (const QString &o : options)
        add(o);
    for (const QString &o : extras)
        add(o);
    if (!current.isEmpty())
        add(current);
    return all;
}

QStringList matchingOptions(const QStringList &all, const QString &text)
{
    if (text.isEmpty())
        return all;
    // Both sides are lowered, so "WORM" finds "Worm". The text may stand anywhere in the option,
    // and spaces in it are part of the search.
    const QString needle = text.toLower();
    QStringList matching;
    for (const QString &o : all)
        if (o.toLower().contains(needle))
            matching << o;
    return matching;
}

bool isUnsignedDecimalText(const QString &text)
{
    // Accepts what can appear midway through typing, including "", "." and "12.", so a match does
    // not mean the text is a number yet. readDecimal decides that.
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d*$"));
    return pattern.match(text).hasMatch();
}

bool isSignedDecimalText(const QString &text)
{
    // Like the unsigned pattern with an optional leading minus, so a lone "-" passes while a
    // negative number is being typed.
    static const QRegularExpression pattern(QStringLiteral("^-?\\d*\\.?\\d*$"));
    return pattern.match(text).hasMatch();
}

std::optional<double> readDecimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // toDouble takes "nan" and "inf"; neither is a weight, a length or a coordinate.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString weightSuffix(UnitSystem units)
{
    return units == UnitSystem::imperial ? QStringLiteral("lb") : QStringLiteral("kg");
}

QString lengthSuffix(UnitSystem units)
{
    return units == UnitSystem::imperial ? QStringLiteral("in") : QStringLiteral("cm");
}

std::optional<double> formWeightGrams(const QString &text, UnitSystem units)
{
    const std::optional<double> value = readDecimal(text);
    // Zero and negative numbers count as no weight, the same as empty or unreadable text. "2.5"
    // gives 2500 g in metric and 2.5 * 453.592 = 1133.98 g in imperial units.
    if (!value || *value <= 0)
        return std::nullopt;
    return *value * (units == UnitSystem::imperial ? 453.592 : 1000.0);
}

std::optional<double> formLengthMm(const QString &text, UnitSystem units)
{
    const std::optional<double> value = readDecimal(text);
    // The same rule as for weights: only a number above zero is a length. "12" gives 120 mm from
    // centimetres and 304.8 mm from inches.
    if (!value || *value <= 0)
        return std::nullopt;
    return *value * (units == UnitSystem::imperial ? 25.4 : 10.0);
}

std::optional<CatchInput> catchInputFromForm(const CatchFormFields &fields, UnitSystem units)
{
    const QString title = fields.title.trimmed();
    // The title is the one field that can refuse the form. A weight or length that cannot be read
    // is left unset and the rest is still returned.
    if (title.isEmpty())
        return std::nullopt;
    CatchInput input;
    input.title = title;
    input.species = fields.species;
    input.method = fields.method;
    input.bait = fields.bait;
    input.rig = fields.rig;
    input.weightGrams = formWeightGrams(fields.weight, units);
    input.lengthMm = formLengthMm(fields.length, units);
    input.description = nonEmpty(fields.notes);
    return input;
}

Catch catchFromInput(const CatchInput &input, GeoPosition position, const QString &imagePath, const DateTime &date)
{
    // The id is not set here and keeps the default of Catch. The image list gets exactly one
    // entry.
    Catch c;
    c.title = input.title;
    c.species = input.species;
    c.weightGrams = input.weightGrams;
    c.lengthMm = input.lengthMm;
    c.method = input.method;
    c.bait = input.bait;
    c.rig = input.rig;
    c.description = input.description;
    c.latitude = position.latitude;
    c.longitude = position.longitude;
    c.imagePaths = QStringList{imagePath};
    c.date = date;
    return c;
}

namespace {
constexpr double kGramsPerPound = 453.592;
constexpr double kMmPerInch = 25.4;
// The journal refuses these and above (grams, millimetres).
constexpr double kMaxWeightGrams = 500000;
constexpr double kMaxLengthMm = 5000;

double gramsPerUnit(UnitSystem units) { return units == UnitSystem::imperial ? kGramsPerPound : 1000.0; }
double mmPerUnit(UnitSystem units) { return units == UnitSystem::imperial ? kMmPerInch : 10.0; }

QString roundedText(double value, int decimals)
{
    // Scales up, rounds and scales back: 1000 g is 2.20462 lb, which becomes 2205 / 1000 = 2.205
    // with 3 decimals.
    const double scale = std::pow(10.0, decimals);
    return shortestDecimal(std::round(value * scale) / scale);
}

// A value read from the edit sheet: the stored one while the text is as it was shown.
std::optional<double> editedValue(const QString &text, const QString &shown, const std::optional<double> &stored,
                                  double perUnit)
{
    // Converting the shown text back would change a value nobody touched: 1000 g is shown as
    // "2.205" lb, which reads back as 1000.17 g. Matching text therefore returns the stored number
    // in full precision.
    if (text.trimmed() == shown)
        return stored;
    // Text that was cleared or cannot be read gives no value, which removes the stored one.
    const std::optional<double> value = readDecimal(text);
    return value ? std::optional<double>(*value * perUnit) : std::nullopt;
}

// "Must be under 500 kg": the limit in the unit, cut (not rounded) to one decimal so that every
// value below the shown one is accepted.
QString limitText(double limit, const QString &unit)
{
    // 5000 mm is 196.85 in and is shown as 196.8. Rounded to 196.9 it would promise that 196.87 in
    // fits, although that is 5000.5 mm and refused.
    const double shown = std::floor(limit * 10.0) / 10.0;
    const QString number = shown == std::floor(shown) ? QString::number(qint64(shown)) : shortestDecimal(shown);
    return QStringLiteral("Must be under ") + number + QLatin1Char(' ') + unit;
}
} // namespace

CatchEditFields editFieldsOf(const Catch &c, UnitSystem units)
{
    auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    const QString weight = c.weightGrams ? roundedText(*c.weightGrams / gramsPerUnit(units), 3) : QString();
    const QString length = c.lengthMm ? roundedText(*c.lengthMm / mmPerUnit(units), 2) : QString();
    // The values fill CatchEditFields by position and are all strings, so a changed member order
    // would put texts in the wrong fields without a compile error.
    return {text(c.species), weight, length, text(c.method), text(c.bait), text(c.rig), text(c.description)};
}

Catch editedCatch(const Catch &old, const CatchEditFields &fields, UnitSystem units)
{
    // `units` must be the system the texts were shown in. If 1000 g was shown as "1" kg and this
    // ran with imperial units, the "1" would differ from "2.205" and be stored as 453.592 g.
    const CatchEditFields shown = editFieldsOf(old, units);
    // Starts from a new Catch, so a member that is not copied from `old` or read from `fields`
    // falls back to its default. A field added to Catch needs a line here to survive an edit.
    Catch c;
    c.id = old.id;
    c.title = old.title;
    c.date = old.date;
    c.imagePaths = old.imagePaths;
    c.latitude = old.latitude;
    c.longitude = old.longitude;
    c.species = nonEmpty(fields.species);
    c.method = nonEmpty(fields.method);
    c.bait = nonEmpty(fields.bait);
    c.rig = nonEmpty(fields.rig);
    c.description = nonEmpty(fields.notes);
    c.weightGrams = editedValue(fields.weight, shown.weight, old.weightGrams, gramsPerUnit(units));
    c.lengthMm = editedValue(fields.length, shown.length, old.lengthMm, mmPerUnit(units));
    return c;
}

QString formWeightLimitText(const QString &text, UnitSystem units)
{
    const std::optional<double> grams = formWeightGrams(text, units);
    // An empty result means there is nothing to report, which includes text without a usable
    // weight. The limit itself is refused, in line with "under": 500 kg gives the message, 499.9
    // kg does not.
    if (!grams || *grams < kMaxWeightGrams)
        return {};
    return limitText(kMaxWeightGrams / gramsPerUnit(units), weightSuffix(units));
}

QString formLengthLimitText(const QString &text, UnitSystem units)
{
    const std::optional<double> mm = formLengthMm(text, units);
    // Works like the weight check: 500 cm gives the message, 499.9 cm does not.
    if (!mm || *mm < kMaxLengthMm)
        return {};
    return limitText(kMaxLengthMm / mmPerUnit(units), lengthSuffix(units));
}

QString catchPositionLimitText(double latitude, double longitude)
{
    QStringList lines;
    // Written as a negated range so that NaN, for which each comparison is false, is reported as
    // well. Both lines appear when both values are out of range.
    if (!(latitude >= -90 && latitude <= 90))
        lines << QStringLiteral("Latitude must be between -90 and 90");
    if (!(longitude >= -180 && longitude <= 180))
        lines << QStringLiteral("Longitude must be between -180 and 180");
    return lines.join(QLatin1Char('\n'));
}

QString venueDistanceText(double distanceKm)
{
    // Distances are shown with one decimal, so from 0.1 upwards the text has a figure above zero:
    // 0.1 gives "0.1 km away".
    if (distanceKm < 0.1)
        return QStringLiteral("inside boundary");
    return QString::number(distanceKm, 'f', 1) + QStringLiteral(" km away");
}

PinTagChoice confirmPinTags(const QStringList &selection)
{
    PinTagChoice choice;
    choice.tags = selection;
    // The first tag, in selection order, that is a known type becomes the pin's type. If the
    // second of three tags is the only known one, it is chosen, and all three stay in `tags`.
    for (const QString &tag : selection) {
        const bool isType = std::any_of(poiTypes().cbegin(), poiTypes().cend(),
                                        [&tag](const PoiTypeInfo &info) { return info.type == tag; });
        if (isType) {
            choice.type = tag;
            return choice;
        }
    }
    // Without a known type the first tag stands in, and an empty selection gives an empty type.
    choice.type = selection.isEmpty() ? QString() : selection.first();
    return choice;
}

QString placePinButtonText(int selected)
{
    if (selected <= 0)
        return QStringLiteral("Select at least one tag");
    return QStringLiteral("Place Pin (") + QString::number(selected) + QStringLiteral(" tag") +
           (selected == 1 ? QString() : QStringLiteral("s")) + QLatin1Char(')');
}

QString pendingPhotosBannerTitle(int count)
{
    return QString::number(count) + QStringLiteral(" photo") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" need attention");
}

TextCapitalization textCapitalizationFrom(const QString &name)
{
    if (name == QLatin1String("words"))
        return TextCapitalization::words;
    if (name == QLatin1String("sentences"))
        return TextCapitalization::sentences;
    // Names are matched exactly, and any other text, also "Words", means no capitalization.
    return TextCapitalization::none;
}

int typedCapitalIndex(TextCapitalization mode, const QString &text, int previousLength, int cursor)
{
    // The cursor stands after the character just typed, so that character is one place before it.
    const int at = cursor - 1;
    // Only text that grew by exactly one character counts as typing; a deletion or a longer paste
    // is left as it is.
    if (mode == TextCapitalization::none || text.size() != previousLength + 1 || at < 0 || at >= text.size())
        return -1;
    // Some lower-case letters, such as "ß", have no single upper-case character and map to
    // themselves, so there is nothing to replace.
    if (!text.at(at).isLower() || text.at(at).toUpper() == text.at(at))
        return -1;
    const bool wordStart = at == 0 || text.at(at - 1).isSpace();
    if (!wordStart)
        return -1;
    if (mode == TextCapitalization::words)
        return at;
    // In sentences mode the last character before the spaces decides. In "Hi. a" the letter at 4
    // follows the full stop at 2, so 4 is returned; in "Hi a" it follows "i", giving -1. A line
    // break is skipped like a space and does not start a sentence by itself.
    int before = at - 1;
    while (before >= 0 && text.at(before).isSpace())
        --before;
    // Nothing but spaces comes before the letter, so it opens the text and with it a sentence.
    if (before < 0)
        return at;
    const QChar end = text.at(before);
    return end == QLatin1Char('.') || end == QLatin1Char('!') || end == QLatin1Char('?') ? at : -1;
}
