#pragma once
// One running application for the tour: the real QML module on the library ROOT, offscreen, with
// in-memory preference and secure stores, choosers that are always cancelled, and the stand-in
// service as its service.

#include <QHash>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

#include "app/app_services.h"
#include "app/platform_services.h"
#include "services/preference_store.h"
#include "services/secure_store.h"

#include <functional>

namespace tour {

// Where the application starts: the set-up wizard (no library root saved), the sign-in screen
// (a root, no sign-in) or the shell (a root and a stored sign-in).
enum class Start { wizard, signIn, shell };

class TourPlatform : public PlatformServices {
public:
    explicit TourPlatform(QString documents) : m_documents(std::move(documents)) {}
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList) override { co_return QStringList(); }
    bool openUrl(const QUrl &) override { return false; }
    QCoro::Task<std::optional<QString>> documentsFolder() override { co_return m_documents; }
    QString appVersion() const override { return QStringLiteral("tour"); }

private:
    QString m_documents;
};

struct TourSettings {
    QString library;    // the library ROOT
    QString serviceUrl; // the stand-in's base URL
    // Makes the stand-in's catalogue publish a newer version of a venue (by id).
    std::function<bool(const QString &)> publishNewerVersion;
};

class TourApp {
public:
    const TourSettings &settings() const { return m_settings; }
    // `signIn`: the secure store's values of a session (filled by the first shell start).
    TourApp(const TourSettings &settings, Start start, QHash<QString, QString> *signIn);
    ~TourApp();

    // Builds the object graph, signs in when the start needs it, loads Main.qml and waits for the
    // root gate's page; false with error() when any step fails.
    bool start();
    QString error() const { return m_error; }

    AppServices &services() { return *m_services; }
    QQuickWindow *window() const { return m_window; }

    // The root gate's page: "progress", "setup", "signIn" or "shell".
    QString gatePage() const;
    // The visible item with that objectName (else any), or null.
    QQuickItem *findItem(const QString &objectName) const;
    // Waits until `objectName` is a visible item, up to `ms`.
    bool waitForItem(const QString &objectName, int ms = 10000);
    // Opens a page on the window's page stack (Pages.open); the page's item or null.
    QQuickItem *openPage(const QVariant &page, const QVariantMap &properties = {});
    // Closes every page opened over the shell at once.
    void closePages();

    void setDark(bool dark);
    void resize(int width, int height);
    void settle(int ms);
    // Waits until every visible map has all its tiles, up to `ms`; false when some are missing.
    bool waitForTiles(int ms);
    bool save(const QString &path);

private:
    bool makeHelper();

    TourSettings m_settings;
    Start m_start;
    QHash<QString, QString> *m_signIn;
    InMemoryPreferenceStore m_preferences;
    InMemorySecureStore m_secureStore;
    TourPlatform m_platform;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_helper; // QML functions the tour calls (theme, pages)
    QString m_error;
};

} // namespace tour
