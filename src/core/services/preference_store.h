/*
 * Callers work against an abstract interface keyed by QString, and two implementations sit behind
 * it. Reads return an optional, so an absent value can be told apart from a stored empty text or
 * false. Text and booleans share one key space, which matters when a key is reused with the other
 * type.
 */
#pragma once
// The platform key/value preference store for text and yes/no values. QSettings (INI in the app's
// config folder) in the app; an in-memory store in tests.

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
};

class InMemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    void setString(const QString &key, const QString &value) override { m_values.insert(key, value); }
    // Replaces whatever the key held, text included: after setString("a", "x") and setBool("a",
    // true) one entry remains, holding true.
    void setBool(const QString &key, bool value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }
    // True for a value of either type, so it does not tell which getter fits.
    bool contains(const QString &key) const override { return m_values.contains(key); }

private:
    QHash<QString, QVariant> m_values;
};

class QSettingsPreferenceStore : public PreferenceStore {
public:
    QSettingsPreferenceStore();                      // INI file in the application's config folder
    explicit QSettingsPreferenceStore(const QString &iniPath);
    // Must be defined where QSettings is a complete type, because unique_ptr deletes it there;
    // defaulting it here would not compile for includers that see only the forward declaration.
    ~QSettingsPreferenceStore() override;

    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;

private:
    std::unique_ptr<QSettings> m_settings;
};
