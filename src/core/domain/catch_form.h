#pragma once
// The rules of the catch forms: the details form of the add-catch sheet (its option and
// suggestion lists, the searchable drop-down's offer, unit conversion on save), the edit sheet
// (its texts and how they are read back), the venue suggestion line, the pin tag selector's
// choice and the pending photos banner title. Pure functions; the sheets' controllers call them.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/catch.h"
#include "models/unit_system.h"
#include "utils/dates.h"
#include "utils/geo_position.h"

// What the details form gives when the user saves.
struct CatchInput {
    QString title; // trimmed, never empty
    std::optional<QString> species;
    std::optional<double> weightGrams;
    std::optional<double> lengthMm;
    std::optional<QString> method;
    std::optional<QString> bait;
    std::optional<QString> rig;
    std::optional<QString> description; // trimmed notes; absent when empty

    bool operator==(const CatchInput &) const = default;
};

enum class CatchField { species, method, bait, rig };

// The built-in option lists, in display order.
const QStringList &builtInMethods();
const QStringList &builtInBaits();
const QStringList &builtInRigs();

// `base` plus every present, non-empty value of `field` among `catches`, each text once, sorted in
// code-unit order (capitals before lower case). Species are grouped letter case aside
// (species_names.h): one already in `base` adds nothing, another appears in its spelling used most.
QStringList buildSuggestions(const QList<Catch> &catches, CatchField field, const QStringList &base);
// The suggestions that are not in `base`, in their order.
QStringList extraOptions(const QStringList &suggestions, const QStringList &base);

// The searchable drop-down's list: options, then extras, then `current` when not empty, each text
// once (first occurrence wins).
QStringList dropdownOptions(const QStringList &options, const QStringList &extras, const QString &current);
// Those of `all` whose lower-case form contains the lower-cased `text`; all of them for "".
QStringList matchingOptions(const QStringList &all, const QString &text);

// The input filters of the number fields: digits with at most one decimal point, and the same
// with an optional leading minus sign.
bool isUnsignedDecimalText(const QString &text);
bool isSignedDecimalText(const QString &text);

// A finite number from a trimmed text, or nothing ("", "abc", ".", "nan" and "inf" are nothing).
std::optional<double> readDecimal(const QString &text);

// The details form's unit suffixes: "kg"/"lb" and "cm"/"in".
QString weightSuffix(UnitSystem units);
QString lengthSuffix(UnitSystem units);
// A weight or length typed in the display unit, in grams or millimetres; nothing unless it reads
// as a number greater than 0.
std::optional<double> formWeightGrams(const QString &text, UnitSystem units);
std::optional<double> formLengthMm(const QString &text, UnitSystem units);

// The details form's fields as typed, and the drop-downs' chosen values (absent until chosen).
struct CatchFormFields {
    QString title;
    QString weight;
    QString length;
    QString notes;
    std::optional<QString> species;
    std::optional<QString> method;
    std::optional<QString> bait;
    std::optional<QString> rig;
};
// Nothing when the trimmed title is empty.
std::optional<CatchInput> catchInputFromForm(const CatchFormFields &fields, UnitSystem units);

// A new catch (no id yet) made from a saved form for one photo at `position`.
Catch catchFromInput(const CatchInput &input, GeoPosition position, const QString &imagePath, const DateTime &date);

// The edit sheet's texts: weight and length in the unit system's units, as the add sheet reads
// them (kg or lb, cm or in), in shortest round-trip form of the value rounded to what the unit
// shows (kg and lb to 3 decimals, cm and in to 2).
struct CatchEditFields {
    QString species;
    QString weight;
    QString length;
    QString method;
    QString bait;
    QString rig;
    QString notes;
};
CatchEditFields editFieldsOf(const Catch &c, UnitSystem units);
// `old` with the edited fields: trimmed, empty texts absent. Weight and length are read in the
// unit system's units and stored in grams and millimetres; a text that is not a number clears
// the value, zero is kept, and a text left as editFieldsOf gave it keeps the stored value exactly.
// Title, date, position and photos stay.
Catch editedCatch(const Catch &old, const CatchEditFields &fields, UnitSystem units);

// The journal's limits shown on the weight and length fields before saving, in the unit typed:
// "Must be under 500 kg" (1102.3 lb), "Must be under 500 cm" (196.8 in); "" within them.
QString formWeightLimitText(const QString &text, UnitSystem units);
QString formLengthLimitText(const QString &text, UnitSystem units);
// "Latitude must be between -90 and 90", "Longitude must be between -180 and 180" (both, one a
// line, when both are out), or "" for a position the journal takes.
QString catchPositionLimitText(double latitude, double longitude);

// The venue chip's distance: "inside boundary" below 0.1 km, else "3.4 km away".
QString venueDistanceText(double distanceKm);

// The pin tag selector's result: the type is the first selected tag that is a POI type key, or
// else the first tag; the tags are the selection in order.
struct PinTagChoice {
    QString type;
    QStringList tags;
    bool operator==(const PinTagChoice &) const = default;
};
PinTagChoice confirmPinTags(const QStringList &selection);
// "Select at least one tag" for none, else "Place Pin (1 tag)", "Place Pin (2 tags)".
QString placePinButtonText(int selected);

// "1 photo need attention", "3 photos need attention".
QString pendingPhotosBannerTitle(int count);

// How a text field capitalises what is typed into it, as a phone keyboard's shift would.
enum class TextCapitalization { none, words, sentences };
// "words", "sentences"; anything else is none.
TextCapitalization textCapitalizationFrom(const QString &name);
// The index of the letter to write in upper case after an edit of a field that capitalises
// `mode`, or -1. Only a single character just typed counts (`text` is one longer than
// `previousLength` and the cursor stands after it): a lower-case letter at the start of a word
// (words), or at the start of the text or of a sentence (after ".", "!" or "?" and a space).
// Pasted, deleted and other text stays as it is.
int typedCapitalIndex(TextCapitalization mode, const QString &text, int previousLength, int cursor);
