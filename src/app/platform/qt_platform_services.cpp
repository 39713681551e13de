/*
 * Shows Qt Quick file and folder dialogs built from inline QML and returns their answers through
 * coroutines. The three pickers share runDialog, which suspends until the dialog is accepted,
 * rejected or destroyed and yields the chosen property, or an invalid QVariant when there is no
 * answer. Each picker turns that value into local paths and, on success, updates m_lastFolder,
 * which decides where the next dialog starts. The remaining methods are thin wrappers that answer
 * without waiting.
 */
#include "qt_platform_services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include <QPointer>

#include "lunkerlog/build_settings.h"
#include "utils/log.h"

namespace {
// Turns a dialog's two outcomes (accepted, rejected) into one signal that can be awaited.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void onAccepted() { Q_EMIT finished(true); }
    void onRejected() { Q_EMIT finished(false); }
Q_SIGNALS:
    // One signal with a bool lets a single co_await cover both outcomes, as qCoro returns the
    // signal's argument.
    void finished(bool accepted);
};
} // namespace

// The parameters are taken by value so that the coroutine frame keeps its own copies; references
// could dangle once the caller's temporaries are gone during the wait.
QCoro::Task<QVariant> QtPlatformServices::runDialog(QString qml, QString title, QString resultProperty,
                                                    QVariantMap properties)
{
    if (!m_engine)
        co_return QVariant();
    QQmlComponent component(m_engine);
    component.setData(qml.toUtf8(), QUrl());
    // Owned by the engine, so it goes with it; deleted here once answered.
    QPointer<QObject> dialog = component.create();
    if (!dialog) {
        Log::warn(QStringLiteral("Platform"), QStringLiteral("Could not create a dialog"), component.errorString());
        co_return QVariant();
    }
    dialog->setParent(m_engine);
    dialog->setObjectName(QStringLiteral("platform_dialog"));
    dialog->setProperty("title", title);
    if (m_window)
        dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(m_window.data()));
    // Set before the dialog opens, so the start folder and filters are in place when it appears.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());
    // Lives in the coroutine frame, so it survives the suspension and its connections end with it.
    DialogOutcome outcome;
    // The dialog's type is known only at run time, so its signals are connected by name.
    QObject::connect(dialog.data(), SIGNAL(accepted()), &outcome, SLOT(onAccepted()));
    QObject::connect(dialog.data(), SIGNAL(rejected()), &outcome, SLOT(onRejected()));
    // If the engine is destroyed during the wait, its child dialog goes too; counting that as a
    // rejection resumes the coroutine.
    QObject::connect(dialog.data(), &QObject::destroyed, &outcome, &DialogOutcome::onRejected);
    QMetaObject::invokeMethod(dialog.data(), "open");
    if (!dialog->property("visible").toBool()) {
        // Neither a native dialog nor Qt's own could be shown: answer "cancelled" rather than
        // waiting for an answer that never comes.
        Log::warn(QStringLiteral("Platform"), QStringLiteral("The chooser could not be opened: ") + title);
        dialog->deleteLater();
        co_return QVariant();
    }
    const bool accepted = co_await qCoro(&outcome, &DialogOutcome::finished);
    // The dialog may have been destroyed while waiting; the QPointer is then null and no property
    // can be read.
    if (!dialog)
        co_return QVariant();
    const QVariant result = accepted ? dialog->property(resultProperty.toUtf8().constData()) : QVariant();
    dialog->deleteLater();
    co_return result;
}

// Tries the last used folder, then Pictures, then home, skipping those that no longer exist. The
// empty URL at the end is invalid, and callers then leave the start folder unset.
QUrl QtPlatformServices::startFolder() const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return QUrl::fromLocalFile(m_lastFolder);
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::HomeLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            return QUrl::fromLocalFile(path);
    }
    return {};
}

QCoro::Task<std::optional<QString>> QtPlatformServices::pickFolder(QString title)
{
    QVariantMap properties;
    // Qt's own folder dialog answers only a folder selected in its list, never the one it shows:
    // it starts one level up, at the home folder or the parent of the last answer.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    // absolutePath() gives the parent: a last answer of /home/me/photos/2024 starts the dialog in
    // /home/me/photos. This relies on m_lastFolder having no trailing slash, which cleanPath
    // ensures; with one, the folder itself would result.
    const QString start = !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir()
                              ? QFileInfo(m_lastFolder).absolutePath()
                              : home;
    if (!start.isEmpty() && QFileInfo(start).isDir())
        properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(start));
    const QVariant chosen = co_await runDialog(QStringLiteral("import QtQuick.Dialogs\nFolderDialog {}"), title,
                                               QStringLiteral("selectedFolder"), properties);
    const QUrl url = chosen.toUrl();
    // A cancelled dialog arrives as an invalid QVariant, whose URL is empty, so it ends here and
    // leaves m_lastFolder unchanged.
    if (!url.isValid() || !url.isLocalFile())
        co_return std::nullopt;
    const QString folder = QDir::cleanPath(url.toLocalFile());
    m_lastFolder = folder;
    co_return folder;
}

// An empty list means the dialog was cancelled, could not be shown or returned no local file. URLs
// that are not local are skipped one by one, so the result can be shorter than the selection.
QCoro::Task<QStringList> QtPlatformServices::pickFiles(QString title, QStringList nameFilters)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("nameFilters"), nameFilters);
    if (const QUrl start = startFolder(); start.isValid())
        properties.insert(QStringLiteral("currentFolder"), start);
    const QVariant chosen = co_await runDialog(
        QStringLiteral("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFiles }"), title,
        QStringLiteral("selectedFiles"), properties);
    QStringList paths;
    for (const QVariant &v : chosen.toList()) {
        const QUrl url = v.toUrl();
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    // The folder of the first file stands for the whole selection.
    if (!paths.isEmpty())
        m_lastFolder = QFileInfo(paths.first()).absolutePath();
    co_return paths;
}

QCoro::Task<std::optional<QString>> QtPlatformServices::pickSaveFile(QString title, QString suggestedName,
                                                                     QStringList nameFilters)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("nameFilters"), nameFilters);
    const QUrl start = startFolder();
    if (start.isValid()) {
        properties.insert(QStringLiteral("currentFolder"), start);
        // The dialog takes a full file URL, so the suggested name is joined to the start folder:
        // export.csv and /home/me give /home/me/export.csv.
        properties.insert(QStringLiteral("selectedFile"),
                          QUrl::fromLocalFile(QDir(start.toLocalFile()).filePath(suggestedName)));
    }
    const QVariant chosen = co_await runDialog(
        QStringLiteral("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.SaveFile }"), title,
        QStringLiteral("selectedFile"), properties);
    const QUrl url = chosen.toUrl();
    if (!url.isValid() || !url.isLocalFile())
        co_return std::nullopt;
    const QString path = QDir::cleanPath(url.toLocalFile());
    m_lastFolder = QFileInfo(path).absolutePath();
    co_return path;
}

bool QtPlatformServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

// Contains no co_await, so the task is already complete when the caller receives it.
QCoro::Task<std::optional<QString>> QtPlatformServices::documentsFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return QDir::cleanPath(path);
}

QString QtPlatformServices::appVersion() const
{
    return QString::fromUtf8(lunkerlog::build::kAppVersion);
}

#include "qt_platform_services.moc"
