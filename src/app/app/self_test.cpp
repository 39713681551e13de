/*
 * Builds a service graph on in-memory stores and a temporary folder, loads the main window, then
 * compiles the module's QML files one by one and also creates those under a screens folder. Load
 * errors, engine warnings and a settings timeout collect in one list, which decides the exit code.
 * Only a missing temporary folder or main window ends the run early; other failures are noted and
 * the run goes on.
 */
#include "self_test.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/app_services.h"
#include "qml_singletons.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"

namespace {
// Choosers that are always cancelled, a browser that never opens, no documents folder beyond the
// temporary one.
class OfflinePlatform : public PlatformServices {
public:
    explicit OfflinePlatform(QString documents) : m_documents(std::move(documents)) {}
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList) override { co_return QStringList(); }
    bool openUrl(const QUrl &) override { return false; }
    QCoro::Task<std::optional<QString>> documentsFolder() override { co_return m_documents; }
    QString appVersion() const override { return QStringLiteral("self-test"); }

private:
    QString m_documents;
};

// Tests the condition before handling events, so one that already holds returns at once. The last
// test lets a condition met during the final pass count even when the time is up.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}
} // namespace

int runSelfTest(QGuiApplication &)
{
    QTextStream out(stdout);
    QTemporaryDir documents;
    if (!documents.isValid()) {
        out << "self-test: no temporary folder\n";
        return 1;
    }
    OfflinePlatform platform(documents.path());
    InMemoryPreferenceStore preferences;
    InMemorySecureStore secureStore;
    AppServicesOptions options;
    options.preferences = &preferences;
    options.secureStore = &secureStore;
    options.platform = &platform;
    options.googleFactory = [] { return std::unique_ptr<GoogleSignInComponent>(); };
    options.settingsWaitForStart = true;
    AppServices services(options);
    blockingWait(services.start());

    // Declared before the engine, as the services are, so both are destroyed after it: the
    // warnings handler holds a reference to this list.
    QStringList failures;
    QQmlApplicationEngine engine;
    exposeToQml(services, engine);
    // Connected before the load, so warnings from Main.qml are caught as well as those from later
    // screens.
    QObject::connect(&engine, &QQmlEngine::warnings, [&failures](const QList<QQmlError> &warnings) {
        for (const QQmlError &w : warnings)
            failures << w.toString();
    });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        out << "self-test: Main.qml did not load\n";
        for (const QString &f : failures)
            out << "  " << f << "\n";
        return 1;
    }
    if (!waitUntil([&] { return services.settings().isLoaded(); }, 10000))
        failures << QStringLiteral("settings never finished loading");
    QCoreApplication::processEvents();

    int screens = 0;
    QDirIterator it(QStringLiteral(":/qt/qml/Lunkerlog/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : files) {
        // The iterator yields resource paths such as ":/qt/qml/Lunkerlog/qml/Main.qml"; putting
        // "qrc" in front makes the URL "qrc:/qt/qml/Lunkerlog/qml/Main.qml".
        const QUrl url(QStringLiteral("qrc") + file);
        QQmlComponent component(&engine, url);
        if (component.isError()) {
            failures << component.errorString().trimmed();
            continue;
        }
        // Screens are created as well; components that need values from their caller only compile.
        if (!file.contains(QStringLiteral("/screens/")))
            continue;
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            // A screen that lacks a required property is passed over without a failure and is not
            // counted as created.
            const QString errors = component.errorString();
            if (!errors.contains(QStringLiteral("Required property")))
                failures << errors.trimmed();
            continue;
        }
        // This sets only the visual parent; the unique_ptr still owns the screen and deletes it at
        // the end of this pass, before the next one is made.
        if (auto *item = qobject_cast<QQuickItem *>(object.get()))
            item->setParentItem(window->contentItem());
        QCoreApplication::processEvents();
        ++screens;
    }

    for (const QString &f : failures)
        out << "self-test: " << f << "\n";
    out << "self-test: " << files.size() << " QML files, " << screens << " screens created, " << failures.size()
        << " failures\n";
    return failures.isEmpty() ? 0 : 1;
}
