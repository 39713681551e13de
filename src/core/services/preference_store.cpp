/*
 * Keeps text and yes/no preferences, either in a map in memory or in an INI file through
 * QSettings. Getters give nothing for a missing key, leaving the default to the caller, and each
 * change to the file-backed store is synced at once.
 */
#include "services/preference_store.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// Text values are read only when stored as text; yes/no only when stored as yes/no. QSettings' INI
// files keep no types, so yes/no values are written as "true"/"false".
std::optional<bool> boolFrom(const QVariant &v)
{
    // Both forms occur: QSettings can return a value set in this session as a bool, and one loaded
    // from the file as text. Only exact lower-case words count, so "True" or "1" gives nothing.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}
} // namespace

std::optional<QString> InMemoryPreferenceStore::getString(const QString &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> InMemoryPreferenceStore::getBool(const QString &key) const
{
    const auto it = m_values.find(key);
    // Stricter than the file-backed store: the text "true" is not accepted as a yes/no value here.
    if (it == m_values.end() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

QSettingsPreferenceStore::QSettingsPreferenceStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Lunkerlog"), QStringLiteral("Lunkerlog")))
{
}

QSettingsPreferenceStore::QSettingsPreferenceStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

// Defined where QSettings is a complete type, which the unique_ptr needs in order to delete it.
QSettingsPreferenceStore::~QSettingsPreferenceStore() = default;

std::optional<QString> QSettingsPreferenceStore::getString(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> QSettingsPreferenceStore::getBool(const QString &key) const
{
    return boolFrom(m_settings->value(key));
}

void QSettingsPreferenceStore::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    // Writes the change out now instead of waiting for QSettings' own delayed save, so it survives
    // a sudden exit.
    m_settings->sync();
}

void QSettingsPreferenceStore::setBool(const QString &key, bool value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void QSettingsPreferenceStore::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

bool QSettingsPreferenceStore::contains(const QString &key) const
{
    return m_settings->contains(key);
}
