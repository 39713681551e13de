/*
 * Keeps the selected pin tags and builds from them the chips, the button text and the final
 * choice. The built-in types and the custom tags share one selection list, keyed by type name or
 * by the tag's own text. Each change emits the single changed signal, on which QML reads all the
 * derived properties again.
 */
#include "screens/poi_type_selector_state.h"

#include "domain/catch_form.h"
#include "domain/venue_profile.h"
#include "models/poi_type.h"

namespace {
// The Material 500 shade of the colour names the pin types use.
QString colourHex(const QString &name)
{
    static const QHash<QString, QString> hex{{"green", "#4CAF50"},  {"blueGrey", "#607D8B"}, {"orange", "#FF9800"},
                                             {"indigo", "#3F51B5"}, {"cyan", "#00BCD4"},     {"brown", "#795548"},
                                             {"teal", "#009688"},   {"grey", "#9E9E9E"},     {"deepPurple", "#673AB7"}};
    // An unlisted name gets the deepPurple shade, which the custom tags use too.
    return hex.value(name, QStringLiteral("#673AB7"));
}
} // namespace

void PoiTypeSelectorState::setCustomTags(const QStringList &tags)
{
    if (m_customTags == tags)
        return;
    m_customTags = tags;
    Q_EMIT changed();
}

QVariantList PoiTypeSelectorState::chips() const
{
    QVariantList list;
    for (const PoiTypeInfo &info : tagSelectorPoiTypes())
        list << QVariantMap{{"key", info.type},           {"label", info.label},  {"icon", info.icon},
                            {"color", colourHex(info.color)}, {"custom", false}, {"selected", m_selection.contains(info.type)}};
    // For a custom tag the text is both key and label, so toggle() finds it by the same string
    // that addCustomTag() stored.
    for (const QString &tag : pinSheetCustomTags(m_customTags, m_lastAdded))
        list << QVariantMap{{"key", tag},          {"label", tag},    {"icon", QStringLiteral("label")},
                            {"color", "#673AB7"}, {"custom", true}, {"selected", m_selection.contains(tag)}};
    return list;
}

QString PoiTypeSelectorState::buttonText() const
{
    return placePinButtonText(int(m_selection.size()));
}

void PoiTypeSelectorState::toggle(const QString &key)
{
    m_selection = toggledPinTag(m_selection, key);
    Q_EMIT changed();
}

bool PoiTypeSelectorState::addCustomTag(const QString &text)
{
    const QString tag = text.trimmed();
    if (tag.isEmpty())
        return false;
    m_lastAdded = tag;
    // Typing a tag that is already selected keeps it selected once, at its old place; " Reeds "
    // and "Reeds" count as the same tag after trimming.
    if (!m_selection.contains(tag))
        m_selection << tag;
    Q_EMIT changed();
    return true;
}

QVariantMap PoiTypeSelectorState::choice() const
{
    const PinTagChoice c = confirmPinTags(m_selection);
    return {{QStringLiteral("type"), c.type}, {QStringLiteral("tags"), c.tags}, {QStringLiteral("label"), QVariant()}};
}
