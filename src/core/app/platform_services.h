#pragma once
// The desktop platform as the application uses it: folder and file choosers, the system browser,
// the user's documents folder and the version of this build. The app uses QtPlatformServices;
// tests script their own answers.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // The chosen folder's local path, or nothing when the user cancels.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title) = 0;
    // The chosen files' local paths; empty when the user cancels. `nameFilters` in the usual
    // "Images (*.jpg *.png)" form.
    virtual QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters) = 0;
    // Where to write a new file: its local path, or nothing when the user cancels. `suggestedName`
    // is the file name offered first. By default the user picks a folder and the file takes the
    // suggested name in it; platforms with a save-file chooser offer that instead.
    virtual QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedName,
                                                             QStringList nameFilters);
    // Opens `url` in the system's web browser; false when the platform reports a failure.
    virtual bool openUrl(const QUrl &url) = 0;
    // The user's documents folder, or nothing when the platform has none.
    virtual QCoro::Task<std::optional<QString>> documentsFolder() = 0;
    // The application's version ("1.0.0").
    virtual QString appVersion() const = 0;
};
