#pragma once
// PlatformServices over Qt: Qt Quick Dialogs for the choosers (native where the platform has them),
// QDesktopServices for the browser, QStandardPaths for the documents folder.

#include "app/platform_services.h"

#include <QPointer>
#include <QUrl>
#include <QQuickWindow>

class QQmlEngine;

class QtPlatformServices : public PlatformServices {
public:
    // The choosers need the engine that runs the window; set it once the engine exists.
    void setEngine(QQmlEngine *engine) { m_engine = engine; }
    void setParentWindow(QQuickWindow *window) { m_window = window; }

    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedName,
                                                     QStringList nameFilters) override;
    bool openUrl(const QUrl &url) override;
    QCoro::Task<std::optional<QString>> documentsFolder() override;
    QString appVersion() const override;

private:
    // Runs a dialog of QtQuick.Dialogs; gives it back when accepted, nothing when rejected.
    QCoro::Task<QVariant> runDialog(QString qml, QString title, QString resultProperty, QVariantMap properties);

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    // The file chooser opens where the last answer was, else in the pictures or home folder.
    QUrl startFolder() const;
    QString m_lastFolder;
};
