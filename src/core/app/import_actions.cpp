/*
 * Runs photo and folder imports as detached coroutines and gives them the window's choosers,
 * questions and messages. The constructor fills in the pickers the caller left out, and each pick
 * then copies the refs into its own coroutine. Photo imports also share one screen object, which
 * holds the prompts and the location picker weakly and answers with a refusal once they are gone.
 * Exceptions from picked imports are caught inside their coroutines and logged; a sync of a known
 * folder goes straight to the sync notifier.
 */
#include "app/import_actions.h"
#include "utils/coro.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include "app/location_picks.h"
#include "app/platform_services.h"
#include "app/prompts.h"
#include "media/photo_files.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/sync_notifier.h"
#include "utils/log.h"

namespace {
const QString kShellTag = QStringLiteral("AppShell");

// "Pick Photos": several image files through the platform's file chooser.
class PlatformImagePicker : public ImageFilePicker {
public:
    explicit PlatformImagePicker(PlatformServices &platform) : m_platform(platform) {}
    QCoro::Task<std::optional<QStringList>> pickImages() override
    {
        QCoro::Task<QStringList> picking = m_platform.pickFiles(QStringLiteral("Pick Photos"), importImageNameFilters());
        const QStringList files = co_await picking;
        // The platform reports a cancel as an empty list, so a list returned from here holds at
        // least one path.
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files;
    }

private:
    PlatformServices &m_platform;
};

// "Import Folder": the platform's folder chooser, without a title.
class PlatformFolderPicker : public FolderPicker {
public:
    explicit PlatformFolderPicker(PlatformServices &platform) : m_platform(platform) {}
    QCoro::Task<std::optional<QString>> pickFolder() override { return m_platform.pickFolder(QString()); }

private:
    PlatformServices &m_platform;
};

// Only 1 takes the singular: 0 gives "0 catches", 1 gives "1 catch".
QString counted(int n, const QString &one, const QString &many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}
} // namespace

// The import's view of the window: shown while a prompt host is there to show its messages.
class ImportActions::PromptScreen : public ImportScreen {
public:
    explicit PromptScreen(Prompts &prompts) : m_prompts(&prompts) {}
    bool isShown() const override { return m_prompts && m_prompts->hostAttached(); }
    void showMessage(const QString &text, std::optional<int> durationMs) override
    {
        if (m_prompts)
            m_prompts->message(text, QString(), {}, durationMs);
    }
    QCoro::Task<bool> askPlaceUnplaced(int count) override
    {
        QPointer<Prompts> prompts = m_prompts;
        // Without prompts the answer is no, the same as a dismissed question.
        if (!prompts)
            co_return false;
        QCoro::Task<QString> asking = prompts->ask(
            catchimport::noGpsDialogTitle(), catchimport::noGpsDialogText(count),
            {{QStringLiteral("Save as Pending"), QStringLiteral("import_save_pending")},
             {QStringLiteral("Pick Location"), QStringLiteral("import_pick_location")}},
            QStringLiteral("import_no_gps_dialog"));
        const QString answer = co_await asking;
        // ask() answers with the chosen action's text, so this literal must stay identical to the
        // label above. A dismissal or a missing host gives an empty string and so counts as no.
        co_return answer == QLatin1String("Pick Location");
    }
    QCoro::Task<std::optional<GeoPosition>> pickLocation() override
    {
        // Null until setLocationPicks() is called, and again once the picker object is destroyed.
        QPointer<LocationPicks> picks = m_picks;
        if (!picks)
            co_return std::nullopt;
        QCoro::Task<std::optional<GeoPosition>> picking = picks->pick();
        co_return co_await picking;
    }
    void setLocationPicks(LocationPicks *picks) { m_picks = picks; }

private:
    // Weak, because a running import shares this screen and can keep it alive after either object
    // is gone.
    QPointer<Prompts> m_prompts;
    QPointer<LocationPicks> m_picks;
};

QStringList importImageNameFilters()
{
    QStringList patterns;
    auto add = [&patterns](const QString &extension) {
        // "jpg" adds *.jpg and *.JPG; a mixed-case name such as "photo.Jpg" has no pattern of its
        // own. The contains() check drops formats that both lists below name.
        for (const QString &variant : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + variant;
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    };
    for (const QString &known : media::photoExtensions())
        add(known);
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        add(QString::fromLatin1(format));
    // One filter entry with all patterns, such as "Images (*.jpg *.JPG)", so every format shows at
    // once.
    return {QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

QString syncOutcomeMessage(const SyncState &state, const SyncReport &report)
{
    const QString stored = counted(report.newCatches, QStringLiteral("catch"), QStringLiteral("catches")) +
                           QStringLiteral(", ") +
                           counted(report.pendingPhotos, QStringLiteral("pending photo"), QStringLiteral("pending photos")) +
                           QStringLiteral(", ") + counted(report.trips, QStringLiteral("trip"), QStringLiteral("trips"));
    // Tested before the cancelled flag, so a run with both set is reported as stopped.
    if (state.error) {
        // What the run stored before the error stays stored; say so rather than hide it.
        const bool storedSomething = report.newCatches > 0 || report.pendingPhotos > 0 || report.trips > 0;
        // With 3 catches and nothing else stored this ends in "(stored before the error: 3
        // catches, 0 pending photos, 0 trips)"; with all three at zero the bracket is left out.
        return QStringLiteral("Import stopped: ") + *state.error +
               (storedSomething ? QStringLiteral(" (stored before the error: ") + stored + QLatin1Char(')') : QString());
    }
    if (report.cancelled)
        return QStringLiteral("Import cancelled: ") + counted(report.newCatches, QStringLiteral("catch"), QStringLiteral("catches")) +
               QStringLiteral(" stored");
    // Photos that could not be read were skipped, not lost without a word.
    const QString unreadable =
        report.unreadable > 0
            ? QStringLiteral(" (") + counted(report.unreadable, QStringLiteral("photo"), QStringLiteral("photos")) +
                  QStringLiteral(" skipped: cannot read)")
            : QString();
    return QStringLiteral("Imported ") + stored + unreadable;
}

ImportActions::ImportActions(ImportRefs refs, PlatformServices &platform, Prompts &prompts, QObject *parent)
    : QObject(parent), m_screen(std::make_shared<PromptScreen>(prompts)), m_refs(refs), m_prompts(prompts)
{
    // m_refs only borrows the picker made here, while the unique_ptr owns it. Copies of the refs
    // that carry it must not use it after this object is destroyed.
    if (!m_refs.imagePicker) {
        m_imagePicker = std::make_unique<PlatformImagePicker>(platform);
        m_refs.imagePicker = m_imagePicker.get();
    }
    if (!m_refs.folderPicker) {
        m_folderPicker = std::make_unique<PlatformFolderPicker>(platform);
        m_refs.folderPicker = m_folderPicker.get();
    }
}

ImportActions::~ImportActions() = default;

// Reaches photo imports already running too, since they share this screen.
void ImportActions::setLocationPicks(LocationPicks *picks)
{
    m_screen->setLocationPicks(picks);
}

void ImportActions::pickPhotos(const QString &logTag)
{
    // Captures nothing: the closure dies when this function returns, while parameters are copied
    // into the coroutine's frame and last as long as the run.
    auto run = [](QPointer<ImportActions> self, std::shared_ptr<ImportScreen> screen, ImportRefs refs,
                  QString tag) -> QCoro::Task<void> {
        try {
            // The import gets a raw pointer; the shared_ptr parameter keeps the screen alive
            // across the wait.
            QCoro::Task<bool> importing = importCatchPhoto(screen.get(), refs);
            co_await importing;
        } catch (const std::exception &e) {
            Log::error(tag, QStringLiteral("Photo import failed"), e);
            // Either object may have gone during the wait. isShown() also proves that Prompts
            // still exists before the reference to it is used.
            if (self && screen->isShown())
                self->m_prompts.message(QStringLiteral("Import failed: ") + errorText(e));
        }
    };
    QCoro::Task<void> running = run(QPointer<ImportActions>(this), m_screen, m_refs, logTag.isEmpty() ? kShellTag : logTag);
    startDetached(this, std::move(running));
}

QString subfolderQuestionText(const QString &folder)
{
    // "/photos/2024" gives "2024"; a root or a path ending in a slash gives an empty name, hence
    // the fallback wording.
    const QString name = QFileInfo(folder).fileName();
    return (name.isEmpty() ? QStringLiteral("This folder") : QStringLiteral("\u201C") + name + QStringLiteral("\u201D")) +
           QStringLiteral(" has sub-folders. Import the photos inside them too?");
}

namespace {
// Coroutine parameters by value: the question outlives the lambda that starts it.
QCoro::Task<std::optional<bool>> askIncludeSubfolders(QPointer<Prompts> prompts, QPointer<SettingsNotifier> settings,
                                                      QString folder)
{
    // Nothing to ask: false lets the import go on with the top folder, whereas nullopt below drops
    // it.
    if (!media::hasEnterableSubfolders(folder))
        co_return false;
    if (!prompts)
        co_return std::nullopt;
    QCoro::Task<QString> asking = prompts->ask(
        QStringLiteral("Include sub-folders"), subfolderQuestionText(folder),
        {{QStringLiteral("Top Folder Only"), QStringLiteral("import_subfolders_no")},
         {QStringLiteral("Include Sub-folders"), QStringLiteral("import_subfolders_yes")}},
        QStringLiteral("import_subfolders_dialog"));
    const QString answer = co_await asking;
    // Empty means dismissed or no host attached, which must not be confused with "Top Folder
    // Only".
    if (answer.isEmpty())
        co_return std::nullopt;
    const bool include = answer == QLatin1String("Include Sub-folders");
    // The write is awaited before the choice is returned. If it fails, that is only logged and the
    // answer still applies to this import.
    if (settings && settings->isLoaded()) {
        try {
            QCoro::Task<void> remembering = settings->setIncludeSubfolders(include);
            co_await remembering;
        } catch (const std::exception &e) {
            Log::warn(kShellTag, QStringLiteral("Could not remember the sub-folder choice"), e);
        }
    }
    co_return include;
}
} // namespace

void ImportActions::importFolder()
{
    // Asked once per pick, only when the folder has sub-folders the import would enter; the answer
    // is remembered for the import offers that do not ask.
    SubfolderChoice choose = [prompts = QPointer<Prompts>(&m_prompts),
                              settings = QPointer<SettingsNotifier>(m_refs.settings)](QString folder) {
        // A plain lambda that passes copies on, so the coroutine never reads the lambda's captures
        // after a wait.
        return askIncludeSubfolders(prompts, settings, std::move(folder));
    };
    auto run = [](ImportRefs refs, SubfolderChoice choose) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> importing = importCatchFolder(refs, choose);
            co_await importing;
        } catch (const std::exception &e) {
            // Unlike a photo import, a failure here is logged without a message to the user.
            Log::error(kShellTag, QStringLiteral("Folder import failed"), e);
        }
    };
    QCoro::Task<void> running = run(m_refs, std::move(choose));
    startDetached(this, std::move(running));
}

bool ImportActions::includeSubfolders() const
{
    return m_refs.settings ? m_refs.settings->state().includeSubfolders : true;
}

void ImportActions::startFolderSync(const QString &folder)
{
    // Needs m_refs.sync to be set. The sub-folder choice is read once, at the start, so changing
    // the setting later does not alter the value passed to this run.
    QCoro::Task<void> running =
        m_refs.sync->startSync(m_refs.catches, folder, m_refs.pending, m_refs.trips, includeSubfolders());
    startDetached(this, std::move(running));
}
