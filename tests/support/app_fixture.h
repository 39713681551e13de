#pragma once
// The whole application in a test: a temporary library and documents folder, in-memory preference
// and secure stores, a scripted platform, an in-test HTTP server as the service, and Main.qml
// loaded offscreen on the same object graph (AppServices) the program builds.

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include "app/app_services.h"
#include "cold_start.h"
#include "recording_http_server.h"
#include "services/preference_store.h"
#include "services/secure_store.h"

namespace testsupport {

// Choosers answer from queues the test fills; opened addresses are recorded.
class ScriptedPlatform : public PlatformServices {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    // Raises `filesFailure` when set, as a chooser that cannot open.
    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters) override;
    bool openUrl(const QUrl &url) override;
    QCoro::Task<std::optional<QString>> documentsFolder() override { co_return documents; }
    QString appVersion() const override { return QStringLiteral("1.0.0"); }

    std::optional<QString> documents;
    QList<std::optional<QString>> folderAnswers; // front first; empty queue: cancelled
    QList<QStringList> fileAnswers;
    QString filesFailure;
    QStringList chooserTitles;
    QList<QStringList> fileNameFilters; // the filters of each file chooser, in order
    QList<QUrl> openedUrls;
    bool browserOpens = true;
};

// An in-memory secure store that can answer reads late, as a keychain does.
class SlowSecureStore : public InMemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    int readDelayMs = 0;
};

class AppFixture {
public:
    struct Options {
        bool savedRoot = false;   // a library root is saved in the preferences
        bool signedIn = false;    // a sign-in is stored in the secure store
        bool holdSettings = false; // the preference store is handed over only on releaseSettings()
        QString serviceBaseUrl;    // empty: the in-test server `server`
        // false: the first-run catalogue prompt counts as shown already, so it does not cover
        // the screens of tests about something else.
        bool firstRunCatalogPrompt = false;
    };

    explicit AppFixture(Options options);
    AppFixture() : AppFixture(Options{}) {}
    ~AppFixture();

    // Runs the entry steps and loads Main.qml; false (with errors()) when it fails.
    bool start();
    void releaseSettings();
    // Closes the window and drops the engine; the graph stays.
    void closeWindow();
    QString errors() const { return m_errors; }

    QString rootPath() const { return m_dir.filePath(QStringLiteral("root")); }
    QString documentsPath() const { return m_dir.filePath(QStringLiteral("Documents")); }

    AppServices &services() { return *m_services; }
    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine &engine() { return *m_engine; }

    // The shown page of the root gate: "progress", "setup", "signIn" or "shell".
    QString gatePage() const;
    QQuickItem *findItem(const QString &objectName) const; // visible one first, on a page over the shell first
    bool click(const QString &objectName);
    void resize(int width, int height);
    void setDark(bool dark);
    void settle(int ms = 200);
    QString screenshot(const QString &name); // into ${LUNKERLOG_BINARY_DIR}/screenshots

    // Runs on the graph before the window loads (connections the test adds).
    std::function<void(AppServices &)> beforeLoad;
    // The controller of type T of the screen `screenName` shown, or null.
    template <typename T>
    T *controller(const QString &screenName) const
    {
        QQuickItem *screen = findItem(screenName);
        return screen ? screen->findChild<T *>() : nullptr;
    }

    InMemoryPreferenceStore preferences;
    SlowSecureStore secureStore;
    ScriptedPlatform platform;
    ColdStartStopwatch stopwatch;
    RecordingHttpServer server;

private:
    QTemporaryDir m_dir;
    Options m_options;
    bool m_settingsReleased = false;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QString m_errors;
    QObject m_releaser;
};

// The first item named `objectName` in the visual tree under `root` (depth first), or null.
QQuickItem *under(QQuickItem *root, const QString &objectName);
// Whether `item` and every item above it are visible (false for null).
bool shown(QQuickItem *item);
// Whether the item `name` is in the window and it and every item above it are visible.
bool shown(const AppFixture &app, const QString &name);
// The "text" of the item `name`, or "<no name>" when there is none.
QString textOf(const AppFixture &app, const QString &name);
// The message the snackbar shows now ("" for none).
QString snackbarText(const AppFixture &app);

} // namespace testsupport
