#include "qt_platform_services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include <memory>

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
    void finished(bool accepted);
};
} // namespace

QCoro::Task<QVariant> QtPlatformServices::runDialog(QString qml, QString title, QString resultProperty,
                                                    QVariantMap properties)
{
    if (!m_engine)
        co_return QVariant();
    QQmlComponent component(m_engine);
    component.setData(qml.toUtf8(), QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog) {
        Log::warn(QStringLiteral("Platform"), QStringLiteral("Could not create a dialog"), component.errorString());
        co_return QVariant();
    }
    dialog->setProperty("title", title);
    if (m_window)
        dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(m_window.data()));
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());
    DialogOutcome outcome;
    QObject::connect(dialog.get(), SIGNAL(accepted()), &outcome, SLOT(onAccepted()));
    QObject::connect(dialog.get(), SIGNAL(rejected()), &outcome, SLOT(onRejected()));
    QMetaObject::invokeMethod(dialog.get(), "open");
    const bool accepted = co_await qCoro(&outcome, &DialogOutcome::finished);
    if (!accepted)
        co_return QVariant();
    co_return dialog->property(resultProperty.toUtf8().constData());
}

QCoro::Task<std::optional<QString>> QtPlatformServices::pickFolder(QString title)
{
    const QVariant chosen = co_await runDialog(QStringLiteral("import QtQuick.Dialogs\nFolderDialog {}"), title,
                                               QStringLiteral("selectedFolder"), {});
    const QUrl url = chosen.toUrl();
    if (!url.isValid() || !url.isLocalFile())
        co_return std::nullopt;
    co_return QDir::cleanPath(url.toLocalFile());
}

QCoro::Task<QStringList> QtPlatformServices::pickFiles(QString title, QStringList nameFilters)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("nameFilters"), nameFilters);
    const QVariant chosen = co_await runDialog(
        QStringLiteral("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFiles }"), title,
        QStringLiteral("selectedFiles"), properties);
    QStringList paths;
    for (const QVariant &v : chosen.toList()) {
        const QUrl url = v.toUrl();
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    co_return paths;
}

bool QtPlatformServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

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
