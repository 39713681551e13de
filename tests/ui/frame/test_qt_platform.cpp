#include <QtTest>

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "qt_platform_services.h"
#include "utils/coro.h"

namespace {
// Finds the dialog the chooser opened (the only "platform_dialog" alive) and answers it.
QObject *openDialog(QQmlApplicationEngine &engine)
{
    for (QObject *o : engine.findChildren<QObject *>(QStringLiteral("platform_dialog")))
        return o;
    return nullptr;
}
} // namespace

class TestQtPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderChooserAnswers();
    void documentsFolderAndVersion();
};

void TestQtPlatform::folderChooserAnswers()
{
    QQuickStyle::setStyle("Material");
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 800; height: 600; visible: true }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QVERIFY(window);
    QtPlatformServices platform;
    platform.setEngine(&engine);
    platform.setParentWindow(window);
    QTemporaryDir dir;

    // A cancelled chooser, or one the platform cannot show at all (Qt's own fallback dialog is
    // missing on some systems), answers "nothing" instead of leaving the caller waiting.
    std::optional<std::optional<QString>> result;
    auto run = [&]() -> QCoro::Task<void> { result = co_await platform.pickFolder("Choose library folder"); };
    QCoro::Task<void> task = run();
    if (!result) {
        QObject *dialog = openDialog(engine);
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Choose library folder"));
        QMetaObject::invokeMethod(dialog, "reject");
    }
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::nullopt);

    // The folder chooser starts at the home folder, the next one at the parent of the last answer
    // (Qt's own dialog answers a folder selected in its list, not the one it shows).
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    for (int round = 0; round < 2; ++round) {
        result.reset();
        QCoro::Task<void> picking = run();
        QObject *dialog = openDialog(engine);
        if (!dialog)
            QSKIP("This platform cannot show a folder chooser");
        const QString current = QDir::cleanPath(dialog->property("currentFolder").toUrl().toLocalFile());
        QCOMPARE(current, QDir::cleanPath(round == 0 ? home : QFileInfo(dir.path()).absolutePath()));
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(dir.path()));
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::optional<QString>(QDir::cleanPath(dir.path())));
        QTRY_VERIFY(!openDialog(engine));
    }
}

void TestQtPlatform::documentsFolderAndVersion()
{
    QtPlatformServices platform;
    const std::optional<QString> documents = blockingWait(platform.documentsFolder());
    QVERIFY(documents && !documents->isEmpty());
    QVERIFY(!platform.appVersion().isEmpty());
}

QTEST_MAIN(TestQtPlatform)
#include "test_qt_platform.moc"
