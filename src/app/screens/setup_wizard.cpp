/*
 * Holds the user's choice of country and library folder across numbered steps, saves both through
 * the settings holder, then offers to import photos from that folder. start() needs the settings
 * and platform in place; it seeds the country and launches the search for a default folder. The
 * selection methods update the held values and emit changed(), while next() advances as far as
 * canContinue() permits and launches finish() from the last step. The coroutines may resume after
 * the wizard is gone, so they check a QPointer before touching its members again.
 */
#include "setup_wizard.h"
#include "utils/coro.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "app/import_actions.h"
#include "media/photo_files.h"
#include "providers/settings_notifier.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("SetupScreen");
} // namespace

SetupWizard::SetupWizard(QObject *parent) : QObject(parent) {}

void SetupWizard::start()
{
    // A call made before the settings and platform are set leaves m_started false, so a later call
    // can still do the work. Once started, further calls must not overwrite a country the user has
    // since picked.
    if (m_started || !m_settings || !m_platform)
        return;
    m_started = true;
    m_country = m_settings->state().homeCountry;
    Q_EMIT changed();
    startDetached(this, lookUpDefaultPath());
}

QList<CountryListEntry> SetupWizard::filterCountries(const CountryConfigMap &configs, const QString &search)
{
    // An empty search matches every country, since every string contains the empty one.
    const QString needle = search.toLower();
    QList<CountryListEntry> result;
    for (const auto &entry : configs) {
        if (entry.second.name.toLower().contains(needle))
            result.append({entry.first, entry.second.name});
    }
    // The order is by character code, not by locale: "Åland" would sort after "Zimbabwe". Equal
    // names keep the map's order.
    std::stable_sort(result.begin(), result.end(), [](const CountryListEntry &a, const CountryListEntry &b) {
        return QString::compare(a.second, b.second, Qt::CaseSensitive) < 0;
    });
    return result;
}

QString SetupWizard::libraryFolderFor(const QString &path)
{
    // Only builds the text and creates nothing: "/home/a/Documents" gives
    // "/home/a/Documents/Lunkerlog", with backslashes on Windows.
    return QDir::toNativeSeparators(QDir(path).filePath(QStringLiteral("Lunkerlog")));
}

QStringList SetupWizard::findImages(const QString &folder, bool recursive)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    // A missing folder is merely empty, but a plain file or an unreadable folder throws, so
    // callers must be ready to catch.
    if (!info.isDir() || !info.isReadable())
        throw std::runtime_error(("Cannot list " + folder).toStdString());
    QStringList images = media::listPhotoFiles(folder, recursive);
    images.sort();
    return images;
}

QString SetupWizard::importOfferText(int count)
{
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" image") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" in the selected folder.\n\nWould you like to import them now? GPS data will be "
                          "extracted and catches created automatically.");
}

void SetupWizard::selectCountry(const QString &code)
{
    if (code == m_country)
        return;
    m_country = code;
    Q_EMIT changed();
}

bool SetupWizard::canContinue() const
{
    // Blocks next() while finish() is saving, so a second save cannot start.
    if (m_finishing)
        return false;
    switch (m_step) {
    case 0:
        return true;
    case 1:
        return !m_country.isEmpty();
    default:
        // The folder step needs the default lookup to be over and a folder to be selected.
        return !m_loadingDefault && m_selectedPath.has_value();
    }
}

void SetupWizard::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT changed();
}

QVariantList SetupWizard::countries() const
{
    QVariantList rows;
    if (!m_platform)
        return rows;
    for (const auto &entry : filterCountries(m_platform->countries().countryConfigs(), m_search))
        rows.append(QVariantMap{{QStringLiteral("code"), entry.first}, {QStringLiteral("name"), entry.second}});
    return rows;
}

QString SetupWizard::noMatchText() const
{
    return QStringLiteral("No countries match \"") + m_search + QStringLiteral("\"");
}

QString SetupWizard::locationTitle() const
{
    // Equal when both are the same folder, and when neither is known.
    return m_selectedPath == m_defaultPath ? QStringLiteral("Default location") : QStringLiteral("Custom location");
}

QString SetupWizard::libraryFolderText() const
{
    const std::optional<QString> path = m_selectedPath ? m_selectedPath : m_defaultPath;
    return path ? libraryFolderFor(*path) : QStringLiteral("Not selected");
}

bool SetupWizard::showUseDefault() const
{
    // An unset selection also differs from a known default, so the choice is offered then too.
    return m_defaultPath && m_defaultPath != m_selectedPath;
}

void SetupWizard::next()
{
    if (!canContinue())
        return;
    if (m_step < kSteps - 1) {
        ++m_step;
        Q_EMIT changed();
        return;
    }
    startDetached(this, finish());
}

void SetupWizard::back()
{
    if (m_step == 0 || m_finishing)
        return;
    --m_step;
    Q_EMIT changed();
}

void SetupWizard::useDefaultLocation()
{
    if (!m_defaultPath)
        return;
    m_selectedPath = m_defaultPath;
    Q_EMIT changed();
}

void SetupWizard::chooseFolder()
{
    startDetached(this, pickFolder());
}

QCoro::Task<void> SetupWizard::lookUpDefaultPath()
{
    QPointer<SetupWizard> self(this);
    std::optional<QString> found;
    try {
        QCoro::Task<std::optional<QString>> looking = m_platform->services().documentsFolder();
        found = co_await looking;
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Documents folder lookup failed"), e);
    }
    if (!self)
        co_return;
    // A failed or empty lookup leaves both paths as they were. The loading flag is still cleared
    // below; otherwise the folder step could never be passed.
    if (found && !found->isEmpty()) {
        m_defaultPath = found;
        m_selectedPath = found;
    }
    m_loadingDefault = false;
    Q_EMIT changed();
}

QCoro::Task<void> SetupWizard::pickFolder()
{
    if (!m_platform)
        co_return;
    QPointer<SetupWizard> self(this);
    QCoro::Task<std::optional<QString>> choosing = m_platform->services().pickFolder(QStringLiteral("Choose library folder"));
    const std::optional<QString> chosen = co_await choosing;
    // When the chooser returns no path, the earlier selection stays.
    if (!self || !chosen)
        co_return;
    m_selectedPath = chosen;
    Q_EMIT changed();
}

QCoro::Task<void> SetupWizard::finish()
{
    if (m_finishing || !m_selectedPath || !m_settings)
        co_return;
    QPointer<SetupWizard> self(this);
    // Set before the first wait, so that back(), next() and another finish() are refused while the
    // saves run.
    m_finishing = true;
    m_finishError.clear();
    Q_EMIT changed();

    // The wizard gives way as soon as the root is saved, so everything needed afterwards is copied.
    const QString path = *m_selectedPath;
    const QString country = m_country;
    QPointer<SettingsNotifier> settings = m_settings;
    QPointer<Prompts> prompts = m_prompts;
    QPointer<ImportActions> imports = m_imports;
    try {
        // The country goes first because saving the root can end the wizard. If the root then
        // fails, the country's save has already run, and a retry repeats it.
        QCoro::Task<void> savingCountry = settings->setHomeCountry(country);
        co_await savingCountry;
        if (!settings)
            co_return;
        QCoro::Task<void> savingRoot = settings->setLibraryRootPath(path);
        co_await savingRoot;
    } catch (const std::exception &e) {
        // The folder could not be opened: the wizard stays on the folder step and lets the user
        // choose again.
        Log::error(kTag, QStringLiteral("Library folder could not be set up: ") + path, e);
        if (self) {
            m_finishing = false;
            m_finishError = QStringLiteral("Could not use this folder: ") + errorText(e);
            Q_EMIT changed();
        }
        co_return;
    }

    // A save can also leave its error in the settings state without throwing. It is shown if
    // prompts exist, and cleared either way.
    if (self && settings && settings->state().lastError) {
        if (prompts)
            prompts->message(*settings->state().lastError);
        settings->clearError();
    }
    if (self) {
        m_finishing = false;
        Q_EMIT changed();
    }

    // The offer outlives the wizard, which gives way as soon as the root is saved.
    QStringList images;
    // A listing failure costs only the import offer, as the settings are already saved. Without
    // import actions, just the top level is searched.
    try {
        images = findImages(path, imports ? imports->includeSubfolders() : false);
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Failed to list images in ") + path, e);
    }
    if (images.isEmpty() || !prompts)
        co_return;
    QCoro::Task<QString> asking = prompts->ask(QStringLiteral("Import photos?"), importOfferText(int(images.size())),
                                               {{QStringLiteral("Skip"), QStringLiteral("setup_import_skip")},
                                                {QStringLiteral("Import"), QStringLiteral("setup_import_accept")}},
                                               QStringLiteral("setup_import_dialog"));
    // Any answer but "Import" ends here. The import actions are checked again because they may
    // have gone during the wait; they receive the folder, as the image list served only for the
    // count.
    const QString answer = co_await asking;
    if (answer == QLatin1String("Import") && imports)
        imports->startFolderSync(path);
}
