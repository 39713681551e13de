/*
 * Supplies the catch form with its choices and turns what was entered into a map for QML.
 * recompute rebuilds the species, method, bait and rig extras from the settings, the catches and
 * the platform, and runs again when one of these is replaced. save gathers the texts and the
 * chosen options into a CatchInput and hands it out through catchInputToMap; catchInputFromMap is
 * the way back, so both must use the same keys.
 */
#include "screens/catch_form_state.h"
#include "screens/follow_source.h"

namespace {
std::optional<QString> optionalText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void putText(QVariantMap &map, const char *key, const std::optional<QString> &value)
{
    if (value)
        map.insert(QLatin1String(key), *value);
}

void putNumber(QVariantMap &map, const char *key, const std::optional<double> &value)
{
    if (value)
        map.insert(QLatin1String(key), *value);
}

std::optional<QString> takeText(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    // A missing key gives an invalid QVariant, so missing, null and empty text all come back as
    // not set.
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

std::optional<double> takeNumber(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    bool ok = false;
    // Numeric text converts as well: "1200" gives 1200, while "abc" leaves ok false and counts as
    // not set.
    const double value = v.toDouble(&ok);
    if (!v.isValid() || v.isNull() || !ok)
        return std::nullopt;
    return value;
}
} // namespace

QVariantMap catchInputToMap(const CatchInput &input)
{
    QVariantMap map;
    // The title is always written, even when empty. The other keys appear only when they have a
    // value, so a missing key means the user gave none.
    map.insert(QStringLiteral("title"), input.title);
    putText(map, "species", input.species);
    putNumber(map, "weightGrams", input.weightGrams);
    putNumber(map, "lengthMm", input.lengthMm);
    putText(map, "method", input.method);
    putText(map, "bait", input.bait);
    putText(map, "rig", input.rig);
    putText(map, "description", input.description);
    return map;
}

CatchInput catchInputFromMap(const QVariantMap &map)
{
    CatchInput input;
    input.title = map.value(QStringLiteral("title")).toString();
    input.species = takeText(map, "species");
    input.weightGrams = takeNumber(map, "weightGrams");
    input.lengthMm = takeNumber(map, "lengthMm");
    input.method = takeText(map, "method");
    input.bait = takeText(map, "bait");
    input.rig = takeText(map, "rig");
    input.description = takeText(map, "description");
    return input;
}

CatchFormState::CatchFormState(QObject *parent) : QObject(parent) {}

void CatchFormState::setSettings(SettingsNotifier *value)
{
    if (!followSource(m_settings, value, this, &SettingsNotifier::stateChanged, &CatchFormState::recompute))
        return;
    Q_EMIT inputsChanged();
    recompute();
}

void CatchFormState::setCatches(CatchNotifier *value)
{
    if (!followSource(m_catches, value, this, &CatchNotifier::changed, &CatchFormState::recompute))
        return;
    Q_EMIT inputsChanged();
    recompute();
}

void CatchFormState::setPlatform(PlatformAccess *value)
{
    // The platform is compared and stored directly, with no change signal followed: only setting
    // another one leads to recompute.
    if (m_platform == value)
        return;
    m_platform = value;
    Q_EMIT inputsChanged();
    recompute();
}

UnitSystem CatchFormState::units() const
{
    return m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
}

QRegularExpression CatchFormState::numberPattern() const
{
    // Meant to hold for half-typed input too: an empty text, "2", "2.", "." and ".5" match, while
    // "-1", "1,5" and "1.2.3" do not. A match is therefore not yet a number.
    return QRegularExpression(QStringLiteral("^\\d*\\.?\\d*$"));
}

void CatchFormState::recompute()
{
    const QString country = m_settings ? m_settings->state().homeCountry : QString();
    // Must be set before the species extras below, which use it both as the base of the
    // suggestions and as the list to compare with. The other three fields use built-in lists that
    // do not depend on the country.
    m_countrySpecies = m_platform ? m_platform->countries().speciesForCountry(country) : QStringList();
    // Takes the place of the journal when no catch holder is set, so the same four calls run with
    // an empty list.
    const QList<Catch> none;
    const QList<Catch> &catches = m_catches ? m_catches->catches() : none;
    m_speciesExtras = extraOptions(buildSuggestions(catches, CatchField::species, m_countrySpecies), m_countrySpecies);
    m_methodExtras = extraOptions(buildSuggestions(catches, CatchField::method, builtInMethods()), builtInMethods());
    m_baitExtras = extraOptions(buildSuggestions(catches, CatchField::bait, builtInBaits()), builtInBaits());
    m_rigExtras = extraOptions(buildSuggestions(catches, CatchField::rig, builtInRigs()), builtInRigs());
    Q_EMIT changed();
}

// Title, weight, length and notes come from the caller, while species, method, bait and rig come
// from members, where an empty text means no choice. The unit system is read at the moment of
// saving, and is metric when no settings are set.
QVariant CatchFormState::save(const QString &title, const QString &weight, const QString &length,
                              const QString &notes) const
{
    CatchFormFields fields;
    fields.title = title;
    fields.weight = weight;
    fields.length = length;
    fields.notes = notes;
    fields.species = optionalText(m_species);
    fields.method = optionalText(m_method);
    fields.bait = optionalText(m_bait);
    fields.rig = optionalText(m_rig);
    const std::optional<CatchInput> input = catchInputFromForm(fields, units());
    // An invalid QVariant tells the caller that the entries gave no catch; QML sees it as
    // undefined.
    if (!input)
        return {};
    return catchInputToMap(*input);
}
