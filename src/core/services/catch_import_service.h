#pragma once
// Manual import: photos picked one by one become catches (grouped by time and place) or pending
// photos; a picked folder goes to the folder sync. The platform choosers and the screen the import
// was started from are interfaces, so the same code runs under the application and in tests.

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "utils/geo_position.h"

class CatchNotifier;
class FishingTripNotifier;
class PendingPhotoNotifier;
class PhotoLibraryService;
class SettingsNotifier;
class SyncNotifier;

// The screen an import was started from.
class ImportScreen {
public:
    virtual ~ImportScreen() = default;
    virtual bool isShown() const = 0;
    // A snackbar; `durationMs` absent means the toolkit's default duration.
    virtual void showMessage(const QString &text, std::optional<int> durationMs) = 0;
    // The "Photos without GPS" dialog: yes for "Pick Location", no for "Save as Pending" or dismissal.
    virtual QCoro::Task<bool> askPlaceUnplaced(int count) = 0;
    // The location picker; nothing when it is closed without a position.
    virtual QCoro::Task<std::optional<GeoPosition>> pickLocation() = 0;
};

class ImageFilePicker {
public:
    virtual ~ImageFilePicker() = default;
    // Several image files; nothing when cancelled. Raises when the chooser cannot be opened.
    virtual QCoro::Task<std::optional<QStringList>> pickImages() = 0;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
};

struct ImportRefs {
    CatchNotifier *catches = nullptr;
    PendingPhotoNotifier *pending = nullptr;
    FishingTripNotifier *trips = nullptr;
    PhotoLibraryService *library = nullptr;
    SyncNotifier *sync = nullptr;
    ImageFilePicker *imagePicker = nullptr;
    FolderPicker *folderPicker = nullptr;
    SettingsNotifier *settings = nullptr; // the remembered "Include sub-folders" answer
};

namespace catchimport {
inline const QString kTag = QStringLiteral("CatchImportService");
inline constexpr int kErrorMessageMs = 5000;
inline constexpr int kWeatherBatch = 5;

QString noGpsDialogTitle();                 // "Photos without GPS"
QString noGpsDialogText(int count);
QString pickerFailedMessage(const QString &error);
QString pendingFailedMessage(const QString &error);
QString pendingOnlyMessage(int pending);
QString batchMessage(int catches, int photos, int pending, int failed);
// Every picked photo was in the library already: "1 photo is already in the library",
// "2 photos are already in the library".
QString alreadyImportedMessage(int count);
} // namespace catchimport

// Gives yes when at least one catch was made. Errors of the trip and weather steps propagate.
QCoro::Task<bool> importCatchPhoto(ImportScreen *screen, ImportRefs refs);
// Decides for a picked folder whether its sub-folders are imported too: yes or no, or nothing to
// drop the import (the question was dismissed).
using SubfolderChoice = std::function<QCoro::Task<std::optional<bool>>(QString folder)>;

// Opens the folder chooser and starts the folder sync on the chosen folder without waiting for it.
// Without `chooseSubfolders` only the folder's own photos are imported.
QCoro::Task<void> importCatchFolder(ImportRefs refs, SubfolderChoice chooseSubfolders = {});
