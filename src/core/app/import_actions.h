#pragma once
// ImportActions: the import menu's two entries. "Pick Photos" runs the manual photo import, which
// asks and reports through Prompts; "Import Folder" lets the user pick a folder and starts the
// folder sync on it. Both start without waiting. Also the one place that starts a folder sync for
// a known folder (the set-up wizard's import offer).

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "services/catch_import_service.h"

class PlatformServices;
class Prompts;
struct SyncReport;
struct SyncState;

// The chooser filters of "Pick Photos": the photo formats the import knows (HEIC/HEIF included),
// then every other format this build can read, in both letter cases.
QStringList importImageNameFilters();

// The "Include sub-folders" question's text for a picked folder.
QString subfolderQuestionText(const QString &folder);

// What a finished folder sync did, for a snackbar: "Imported 7 catches, 2 pending photos, 1 trip",
// "Import cancelled: 3 catches stored", or "Import stopped: " + the error.
QString syncOutcomeMessage(const SyncState &state, const SyncReport &report);

class ImportActions : public QObject {
    Q_OBJECT
public:
    // `refs` without pickers: the actions make theirs from `platform`.
    ImportActions(ImportRefs refs, PlatformServices &platform, Prompts &prompts, QObject *parent = nullptr);
    ~ImportActions() override;

    // "Pick Photos". A failing import is logged ("Photo import failed", tag "AppShell") and
    // reported as "Import failed: " + the error.
    Q_INVOKABLE void pickPhotos();
    // The same, started from another screen: a failure is logged under `logTag`.
    void pickPhotosFrom(const QString &logTag);
    // "Import Folder". When the picked folder has sub-folders, asks "Include sub-folders" (dismissing
    // the question drops the import) and remembers the answer in the settings.
    Q_INVOKABLE void importFolder();
    // Starts the folder sync of `folder` without waiting, with its sub-folders when the remembered
    // choice says so.
    Q_INVOKABLE void startFolderSync(const QString &folder);
    // The remembered "Include sub-folders" choice (on without settings).
    bool includeSubfolders() const;

    ImportRefs refs() const { return m_refs; }

private:
    class PromptScreen;
    std::unique_ptr<ImageFilePicker> m_imagePicker;
    std::unique_ptr<FolderPicker> m_folderPicker;
    std::shared_ptr<PromptScreen> m_screen; // shared with the imports running
    ImportRefs m_refs;
    Prompts &m_prompts;
};
