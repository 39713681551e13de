/*
 * Backs the settings page: row texts read from the services, single values written back, and
 * longer jobs run as detached coroutines. attach() has to come first; until then the getters give
 * fallbacks and the actions change nothing. A written value is not stored here: the service's
 * stateChanged comes back as changed, and QML reads the rows again. The jobs hold guarded pointers
 * to the page and to AppServices and test them after waiting, since either may go while a dialog
 * or background work is open. Export and backup share one timer that republishes their counters
 * through workChanged.
 */
#include "settings_state.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>

#include <stdexcept>

#include "app/app_services.h"
#include "app/qml_singletons.h"
#include "backup/library_backup.h"
#include "exceptions/auth_error.h"
#include "export/journal_export.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("Settings");
// Passed with the messages that confirm a finished clearing or account deletion; the failure
// messages leave this argument out.
constexpr int kMessageMs = 4000;

// The order is a rule: the int value of a ThemeMode is used as the index into this list, and
// setTheme() turns an index back into a mode.
const QStringList &themeNames()
{
    static const QStringList names{QStringLiteral("System default"), QStringLiteral("Light"), QStringLiteral("Dark")};
    return names;
}

QString exportFilter(ExportFormat format)
{
    // There is no default case, so a compiler can warn when a new format has no filter here.
    switch (format) {
    case ExportFormat::csv: return QStringLiteral("CSV (*.csv)");
    case ExportFormat::gpx: return QStringLiteral("GPX (*.gpx)");
    case ExportFormat::kml: return QStringLiteral("KML (*.kml)");
    case ExportFormat::geojson: return QStringLiteral("GeoJSON (*.geojson)");
    }
    return {};
}
} // namespace

SettingsScreenState::SettingsScreenState(QObject *parent) : QObject(parent)
{
    // The progress callbacks of export and backup only write counters and emit nothing. This tick
    // makes QML read them again ten times a second while a job runs.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &SettingsScreenState::workChanged);
}

// Work still running when the screen goes goes on; its result goes to the prompts, which outlive
// the screen.
SettingsScreenState::~SettingsScreenState() = default;

void SettingsScreenState::componentComplete()
{
    // An object created outside QML has no engine and stays unattached until attach() is called
    // directly.
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void SettingsScreenState::attach(AppServices &services)
{
    // Only the first call counts; connecting twice would emit changed twice for one change of the
    // settings.
    if (m_app)
        return;
    m_app = &services;
    connect(&services.settings(), &SettingsNotifier::stateChanged, this, &SettingsScreenState::changed);
    connect(&services.auth(), &AuthNotifier::stateChanged, this, &SettingsScreenState::changed);
    // Bindings read before this point hold the fallback values, so they are told to read again.
    Q_EMIT changed();
}

// Rules.

QStringList SettingsScreenState::findTopLevelImages(const QString &folder)
{
    const QFileInfo info(folder);
    // A folder that does not exist counts as one without images, while a path that is a file or
    // cannot be read throws, so the caller can tell the two apart.
    if (!info.exists())
        return {};
    if (!info.isDir() || !info.isReadable())
        throw std::runtime_error(("Cannot list " + folder).toStdString());
    QStringList images;
    // Subfolders are not entered; hidden files are listed too.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // The suffix is what follows the last dot, in lower case, so "lake.day.JPG" is taken as
        // "jpg".
        const QString suffix = entry.suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png"))
            images.append(entry.absoluteFilePath());
    }
    // Plain case-sensitive order of the full paths: "B.jpg" comes before "a.jpg" in the same
    // folder.
    images.sort();
    return images;
}

QString SettingsScreenState::importOfferText(int count)
{
    // A count of 1 gives "Found 1 image", any other count, 0 included, takes the "s".
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" image") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" in the selected folder.\n\nWould you like to import them now?");
}

QList<CountryListEntry> SettingsScreenState::filterCountries(const QList<CountryListEntry> &countries,
                                                             const QString &search)
{
    if (search.isEmpty())
        return countries;
    // Both sides are lowered, so "LAND" finds "Ireland". The name alone is searched, not the code,
    // and the order of the list is kept.
    const QString needle = search.toLower();
    QList<CountryListEntry> result;
    for (const CountryListEntry &entry : countries) {
        if (entry.second.toLower().contains(needle))
            result.append(entry);
    }
    return result;
}

QString SettingsScreenState::legalPageAddress(const QString &baseUrl, const QString &path)
{
    // Strips every trailing slash and expects the path to bring its own: a base ending in "//"
    // joined with "/terms" has a single slash between them.
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

QString SettingsScreenState::themeSubtitle(ThemeMode mode)
{
    return themeNames().at(int(mode));
}

// Blank text means no limit on that side of the range and gives no value; text that is not a day
// throws, so the caller can tell the two cases apart.
std::optional<QDate> SettingsScreenState::parseDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    // Both tests are needed: the pattern fixes the shape, with two-digit months and days, and
    // QDate knows the calendar. "2023-02-30" fits the pattern but is not a day.
    if (!pattern.match(trimmed).hasMatch() || !day.isValid())
        throw std::invalid_argument("not a YYYY-MM-DD day");
    return day;
}

// Row texts.

QString SettingsScreenState::libraryText() const
{
    const std::optional<QString> root = m_app ? m_app->settings().state().libraryRootPath : std::nullopt;
    // An empty stored path is shown like a missing one.
    return root && !root->isEmpty() ? QDir::toNativeSeparators(*root) : QStringLiteral("Not configured");
}

bool SettingsScreenState::hasLibrary() const
{
    return m_app && m_app->settings().state().libraryRootPath.has_value();
}

QString SettingsScreenState::homeCountry() const
{
    return m_app ? m_app->settings().state().homeCountry : QString();
}

QString SettingsScreenState::homeCountryName() const
{
    return m_app ? m_app->countries().configForCountry(homeCountry()).name : QString();
}

bool SettingsScreenState::imperial() const
{
    // Before attach() this is false, so the units read as metric.
    return m_app && m_app->settings().state().unitSystem == UnitSystem::imperial;
}

QString SettingsScreenState::unitsText() const
{
    return imperial() ? QStringLiteral("Imperial (lb, in)") : QStringLiteral("Metric (kg, cm)");
}

int SettingsScreenState::themeIndex() const
{
    // Index 0, "System default", stands in until the services are attached.
    return m_app ? int(m_app->settings().state().themeMode) : 0;
}

QString SettingsScreenState::themeText() const
{
    return themeNames().at(themeIndex());
}

bool SettingsScreenState::mapTilesEnabled() const
{
    // Unlike the other flags this one is true while unattached, so the switch starts as on.
    return !m_app || m_app->settings().state().mapTilesEnabled;
}

QString SettingsScreenState::aboutText() const
{
    // The same product version the about screen shows.
    return QStringLiteral("Lunkerlog v1.0.0");
}

bool SettingsScreenState::signedIn() const
{
    return m_app && m_app->auth().signedIn();
}

QString SettingsScreenState::signOutText() const
{
    const QString name = m_app ? m_app->auth().displayNameText() : QString();
    // Without a display name the whole text is empty, rather than a sentence that ends after "as".
    return name.isEmpty() ? QString() : QStringLiteral("Signed in as ") + name;
}

QVariantList SettingsScreenState::countryRows(const QString &search) const
{
    QVariantList rows;
    if (!m_app)
        return rows;
    const QString current = homeCountry();
    // The current country is marked by its code, so the mark does not depend on the search text.
    for (const CountryListEntry &entry : filterCountries(m_app->countries().allCountries(), search)) {
        rows.append(QVariantMap{{QStringLiteral("code"), entry.first},
                                {QStringLiteral("name"), entry.second},
                                {QStringLiteral("current"), entry.first == current}});
    }
    return rows;
}

// Settings.

void SettingsScreenState::pickCountry(const QString &code)
{
    // Choosing the current country again writes nothing.
    if (!m_app || code.isEmpty() || code == homeCountry())
        return;
    startDetached(this, m_app->settings().setHomeCountry(code));
}

void SettingsScreenState::setImperial(bool imperial)
{
    if (!m_app || imperial == this->imperial())
        return;
    startDetached(this, m_app->settings().setUnitSystem(imperial ? UnitSystem::imperial : UnitSystem::metric));
}

void SettingsScreenState::setTheme(int index)
{
    // The range is tested before the cast because ThemeMode(index) would take any int, and a value
    // outside 0 to 2 would later be used as an index into the three theme names.
    if (!m_app || index < 0 || index > 2 || index == themeIndex())
        return;
    startDetached(this, m_app->settings().setThemeMode(ThemeMode(index)));
}

void SettingsScreenState::setMapTiles(bool enabled)
{
    if (!m_app || enabled == mapTilesEnabled())
        return;
    startDetached(this, m_app->settings().toggleMapTiles(enabled));
}

// Library folder.

void SettingsScreenState::changeLibraryFolder()
{
    startDetached(this, changeLibraryFolderTask());
}

// Runs in strict order: pick a folder, confirm, store the path, list the images, offer the import,
// start the sync. Leaving at a later step does not undo an earlier one, so declining the import
// keeps the new library folder.
QCoro::Task<void> SettingsScreenState::changeLibraryFolderTask()
{
    if (!m_app)
        co_return;
    // The coroutine may resume after the page is gone, so self is tested after a wait and app is
    // used in place of the member m_app.
    QPointer<SettingsScreenState> self(this);
    QPointer<AppServices> app = m_app;
    QCoro::Task<std::optional<QString>> picking = app->platform().pickFolder(QStringLiteral("Choose library folder"));
    const std::optional<QString> path = co_await picking;
    if (!self || !app || !path)
        co_return;

    QCoro::Task<QString> asking = app->prompts().ask(
        QStringLiteral("Change library folder?"),
        QStringLiteral("This does not move your existing data. The new folder will start empty."),
        {{QStringLiteral("Cancel"), QStringLiteral("settings_library_cancel")},
         {QStringLiteral("Confirm"), QStringLiteral("settings_library_confirm")}},
        QStringLiteral("settings_library_dialog"));
    const QString answer = co_await asking;
    // ask() gives the label of the chosen button; renaming "Confirm" in the list above without
    // changing it here would make the button do nothing.
    if (!self || !app || answer != QLatin1String("Confirm"))
        co_return;

    try {
        QCoro::Task<void> saving = app->settings().setLibraryRootPath(*path);
        co_await saving;
    } catch (const std::exception &e) {
        Log::error(kTag, QStringLiteral("Library folder change failed: ") + *path, e);
        // When the path was not stored, the import offer is dropped too, since it would fill a
        // folder that is not the library.
        co_return;
    }
    if (!self || !app)
        co_return;

    QStringList images;
    try {
        // A folder that cannot be listed costs only the import offer; the new path is already
        // stored.
        images = findTopLevelImages(*path);
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Failed to list images in ") + *path, e);
        co_return;
    }
    if (images.isEmpty())
        co_return;
    QCoro::Task<QString> offering = app->prompts().ask(
        QStringLiteral("Import photos?"), importOfferText(int(images.size())),
        {{QStringLiteral("Skip"), QStringLiteral("settings_import_skip")},
         {QStringLiteral("Import"), QStringLiteral("settings_import_accept")}},
        QStringLiteral("settings_import_dialog"));
    const QString importAnswer = co_await offering;
    if (!self || !app || importAnswer != QLatin1String("Import"))
        co_return;
    // The folder's top level, as counted in the offer.
    startDetached(&app->sync(), app->sync().startSync(&app->catches(), *path, &app->pendingPhotos(), &app->trips(),
                                                      false));
}

// Clear data.

void SettingsScreenState::clearAllData()
{
    startDetached(this, clearAllDataTask());
}

// Asks first, then empties the database and makes the in-memory holders follow it. The order
// matters: holders loaded before the clearing would keep showing the old journal.
QCoro::Task<void> SettingsScreenState::clearAllDataTask()
{
    if (!m_app)
        co_return;
    QPointer<SettingsScreenState> self(this);
    QPointer<AppServices> app = m_app;
    QCoro::Task<QString> asking = app->prompts().ask(
        QStringLiteral("Clear All Data"),
        QStringLiteral("This will permanently delete all catches, trips, pending photos, and POIs. Venue data and "
                       "photos on disk will not be affected.\n\nThis action cannot be undone."),
        {{QStringLiteral("Cancel"), QStringLiteral("settings_clear_cancel")},
         {QStringLiteral("Delete Everything"), QStringLiteral("settings_clear_confirm"), true}},
        QStringLiteral("settings_clear_dialog"));
    const QString answer = co_await asking;
    if (!self || !app || answer != QLatin1String("Delete Everything"))
        co_return;

    // When clearing throws, the holders are not reloaded and the user gets the reason.
    try {
        QCoro::Task<void> clearing = app->database().clearAll();
        co_await clearing;
    } catch (const std::exception &e) {
        Log::error(kTag, QStringLiteral("Clearing the journal failed"), e);
        if (self && app)
            app->prompts().message(QStringLiteral("Could not clear data: ") + errorText(e));
        co_return;
    }
    // From here on the page is no longer needed, only the services: the database is already
    // cleared, and the holders must follow even if the page has closed.
    if (!app)
        co_return;
    // The journal holders load the now empty journal again; everything derived follows them.
    QCoro::Task<void> catches = app->catches().load();
    // The three loads run one after the other, and app is tested between them because each wait
    // can outlast the services.
    co_await catches;
    if (!app)
        co_return;
    QCoro::Task<void> trips = app->trips().load();
    co_await trips;
    if (!app)
        co_return;
    QCoro::Task<void> pending = app->pendingPhotos().load();
    co_await pending;
    if (!app)
        co_return;
    // The pins went too: every venue's pin holder reads its (now empty) list again.
    app->pois().reloadAll();
    Log::info(kTag, QStringLiteral("All data cleared by user"));
    // The confirmation is for the open page only; the log line above is written either way.
    if (self && app)
        app->prompts().message(QStringLiteral("All data has been cleared."), QString(), {}, kMessageMs);
}

// Legal pages and the account.

void SettingsScreenState::openLegalPage(const QString &path)
{
    if (!m_app)
        return;
    const QString address = legalPageAddress(m_app->serviceClient().baseUrl(), path);
    // When the system does not open the page, the message carries the full address, so the user
    // can still go there by hand.
    if (!m_app->platform().openUrl(QUrl(address)))
        m_app->prompts().message(QStringLiteral("Could not open ") + address);
}

void SettingsScreenState::deleteAccount()
{
    startDetached(this, deleteAccountTask());
}

// Nothing is sent before the user picks the delete button. The local session ends only after the
// deletion has returned without an error.
QCoro::Task<void> SettingsScreenState::deleteAccountTask()
{
    if (!m_app)
        co_return;
    QPointer<SettingsScreenState> self(this);
    QPointer<AppServices> app = m_app;
    QCoro::Task<QString> asking = app->prompts().ask(
        QStringLiteral("Delete Account"),
        QStringLiteral("This permanently deletes your server-side account, any venues you published, and their "
                       "photos. Catches and photos in your library folder on this device are NOT touched.\n\n"
                       "This cannot be undone."),
        {{QStringLiteral("Cancel"), QStringLiteral("settings_delete_cancel")},
         {QStringLiteral("Delete My Account"), QStringLiteral("settings_delete_confirm"), true}},
        QStringLiteral("settings_delete_dialog"));
    const QString answer = co_await asking;
    if (!self || !app || answer != QLatin1String("Delete My Account"))
        co_return;
    try {
        // A throw here jumps past the sign-out, so the user stays signed in and can try again.
        QCoro::Task<void> deleting = app->authService().deleteAccount();
        co_await deleting;
        if (!app)
            co_return;
        QCoro::Task<void> signingOut = app->auth().signOut();
        co_await signingOut;
    } catch (const AuthError &e) {
        // An AuthError has its own text for the user; other exceptions get theirs from
        // errorText().
        Log::warn(kTag, QStringLiteral("Account deletion failed"), e);
        if (self && app)
            app->prompts().message(QStringLiteral("Could not delete account: ") + e.message());
        co_return;
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Account deletion failed"), e);
        if (self && app)
            app->prompts().message(QStringLiteral("Could not delete account: ") + errorText(e));
        co_return;
    }
    if (self && app)
        app->prompts().message(QStringLiteral("Account deleted."), QString(), {}, kMessageMs);
}

void SettingsScreenState::signOut()
{
    if (m_app)
        m_app->auth().requestSignOut();
}

// Export and backup.

double SettingsScreenState::exportProgress() const
{
    // -1 means that no share can be given: either no export runs or its total is not above zero.
    if (!m_export || m_export->total <= 0)
        return -1;
    // Converted before dividing, because whole numbers would give 0 until the end: 3 of 12 is
    // 0.25.
    return double(m_export->done) / double(m_export->total);
}

QString SettingsScreenState::exportStatus() const
{
    if (!m_export)
        return {};
    if (m_export->total <= 0)
        return QStringLiteral("Exporting...");
    return QStringLiteral("Exporting %1 of %2").arg(m_export->done.load()).arg(m_export->total.load());
}

double SettingsScreenState::backupProgress() const
{
    if (!m_backup || m_backup->total <= 0)
        return -1;
    return double(m_backup->done) / double(m_backup->total);
}

QString SettingsScreenState::backupStatus() const
{
    if (!m_backup)
        return {};
    // The phase is kept as an int among the shared counters, so it is turned back into the enum
    // here.
    switch (LibraryBackupProgress::Phase(m_backup->phase.load())) {
    case LibraryBackupProgress::Phase::journal: return QStringLiteral("Copying the journal...");
    case LibraryBackupProgress::Phase::venues: return QStringLiteral("Copying the venues...");
    case LibraryBackupProgress::Phase::photos:
        return QStringLiteral("Copying photos: %1 of %2").arg(m_backup->done.load()).arg(m_backup->total.load());
    }
    return {};
}

// Only raises a flag. The job learns of it when its next progress call returns false, so it can
// run on for a moment, and the task itself clears m_export or m_backup when the job has ended. If
// both jobs run, both are cancelled.
void SettingsScreenState::cancelWork()
{
    if (m_export)
        m_export->cancel = true;
    if (m_backup)
        m_backup->cancel = true;
}

// Checks the form at once and gives the text to show beside it. An empty result means that the
// task was started, not that a file was written; the save dialog comes afterwards and the outcome
// goes to the prompts.
QString SettingsScreenState::exportJournal(const QString &format, const QString &from, const QString &to)
{
    if (!exportFormatFromName(format))
        return QStringLiteral("Choose a format");
    std::optional<QDate> first;
    std::optional<QDate> last;
    try {
        first = parseDay(from);
    } catch (const std::invalid_argument &) {
        return QStringLiteral("Enter the first day as YYYY-MM-DD");
    }
    try {
        last = parseDay(to);
    } catch (const std::invalid_argument &) {
        return QStringLiteral("Enter the last day as YYYY-MM-DD");
    }
    // Equal days pass and export that single day; with one side left blank there is nothing to
    // compare.
    if (first && last && *first > *last)
        return QStringLiteral("The first day is after the last day");
    startDetached(this, exportTask(format, first, last));
    return {};
}

QCoro::Task<void> SettingsScreenState::exportTask(QString format, std::optional<QDate> from, std::optional<QDate> to)
{
    const std::optional<ExportFormat> kind = exportFormatFromName(format);
    // While an export is running a further request ends here without a message.
    if (!m_app || !kind || m_export)
        co_return;
    QPointer<SettingsScreenState> self(this);
    QPointer<AppServices> app = m_app;
    const QString suffix = exportFileSuffix(*kind);
    const QString suggested = QStringLiteral("lunkerlog-journal-") + QDate::currentDate().toString(Qt::ISODate) + suffix;
    QCoro::Task<std::optional<QString>> picking =
        app->platform().pickSaveFile(QStringLiteral("Export Journal"), suggested, {exportFilter(*kind)});
    std::optional<QString> path = co_await picking;
    if (!self || !app || !path || path->isEmpty())
        co_return;
    // Adds the suffix when the chosen name lacks it, whatever the case: with ".csv", "trip"
    // becomes "trip.csv" and "trip.CSV" stays.
    if (!path->endsWith(suffix, Qt::CaseInsensitive))
        *path += suffix;

    ExportSelection selection;
    selection.from = from;
    selection.to = to;
    // The selection is made here, before the background job starts, and then moved into the job.
    QList<ExportRecord> records = selectForExport(app->catches().catches(), app->trips().trips(), selection);
    // Shared by the page and the progress callback. The callback holds this object and not the
    // page, so the counters stay valid after the page has closed.
    auto work = std::make_shared<Work>();
    work->total = records.size();
    m_export = work;
    // Started only once a file is chosen, so an abandoned dialog leaves no job showing and no
    // timer running.
    m_progressTimer.start();
    Q_EMIT workChanged();

    ExportOptions options;
    options.unitSystem = app->settings().state().unitSystem;
    // Returning false asks the job to stop; the flag is the one cancelWork() sets.
    options.progress = [work](qsizetype done, qsizetype total) {
        work->done = done;
        work->total = total;
        return !work->cancel.load();
    };
    QString message;
    try {
        QCoro::Task<ExportResult> exporting =
            exportJournalToFileInBackground(*path, *kind, std::move(records), std::move(options));
        const ExportResult result = co_await exporting;
        // A cancelled export is an ordinary result, not an exception, so it needs its own text.
        message = result.cancelled ? QStringLiteral("Export cancelled") : exportedMessage(result.exported);
        if (!result.cancelled)
            Log::info(kTag, QStringLiteral("Journal exported to ") + *path);
    } catch (const std::exception &e) {
        Log::error(kTag, QStringLiteral("Export failed: ") + *path, e);
        message = QStringLiteral("Export failed: ") + errorText(e);
    }
    // The outcome is shown through the services, even when the page that started the export is
    // gone.
    if (app)
        app->prompts().message(message);
    // Members may be touched only while the page lives. Success, cancelling and failure all pass
    // here; a leftover m_export would block the next export.
    if (self) {
        m_export.reset();
        // The timer serves both jobs, so it goes on while a backup still runs.
        if (!m_backup)
            m_progressTimer.stop();
        // With the timer possibly stopped, this last signal is what takes the progress off the
        // page.
        Q_EMIT workChanged();
    }
}

void SettingsScreenState::backUpLibrary()
{
    startDetached(this, backupTask());
}

QCoro::Task<void> SettingsScreenState::backupTask()
{
    // One backup at a time; an export may run beside it, since each has its own counters.
    if (!m_app || m_backup)
        co_return;
    QPointer<SettingsScreenState> self(this);
    QPointer<AppServices> app = m_app;
    // A copy, so changing the library folder during the backup does not redirect it.
    const std::optional<QString> root = app->settings().state().libraryRootPath;
    if (!root) {
        app->prompts().message(QStringLiteral("Choose a library folder first"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> picking = app->platform().pickFolder(QStringLiteral("Choose backup folder"));
    const std::optional<QString> destination = co_await picking;
    if (!self || !app || !destination)
        co_return;
    // Tested before m_backup is set, so a refused folder leaves no running state to clear.
    if (const std::optional<QString> problem = backupDestinationProblem(*root, *destination)) {
        app->prompts().message(QStringLiteral("Backup failed: ") + *problem);
        co_return;
    }

    auto work = std::make_shared<Work>();
    m_backup = work;
    m_progressTimer.start();
    Q_EMIT workChanged();
    LibraryBackupOptions options;
    // Copies the report into the shared counters, from which backupStatus() and backupProgress()
    // read at the next tick.
    options.progress = [work](const LibraryBackupProgress &progress) {
        work->phase = int(progress.phase);
        work->done = progress.done;
        work->total = progress.total;
        return !work->cancel.load();
    };
    QString message;
    try {
        QCoro::Task<LibraryBackupReport> backingUp = backupLibraryInBackground(*root, *destination, std::move(options));
        const LibraryBackupReport report = co_await backingUp;
        if (report.cancelled) {
            message = QStringLiteral("Backup cancelled");
        } else {
            message = QStringLiteral("Library backed up: %1 photos copied, %2 unchanged")
                          .arg(report.photosCopied)
                          .arg(report.photosUnchanged);
            Log::info(kTag, QStringLiteral("Library backed up to ") + *destination);
        }
    } catch (const std::exception &e) {
        Log::error(kTag, QStringLiteral("Backup failed: ") + *destination, e);
        message = QStringLiteral("Backup failed: ") + errorText(e);
    }
    if (app)
        app->prompts().message(message);
    // Mirrors the end of exportTask(): clear the own job, stop the timer only when no export needs
    // it, then signal once more.
    if (self) {
        m_backup.reset();
        if (!m_export)
            m_progressTimer.stop();
        Q_EMIT workChanged();
    }
}
