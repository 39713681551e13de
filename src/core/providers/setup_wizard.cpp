/*
 * Holds the state of a step-by-step setup: choosing a country, choosing a library folder, then
 * saving both through SettingsNotifier and offering to import the images found there. The
 * constructor starts a lookup of the default folder, and the folder step stays closed until that
 * has ended. next() moves forward and, on the last step, starts finish(); while that runs, next()
 * and back() do nothing. Changes are announced by changed(), after which the screen reads the
 * getters again. Folder lookup, folder picking and the import offer are platform callbacks, and
 * each may be empty.
 */
#include "providers/setup_wizard.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

#include "providers/settings_notifier.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("SetupScreen");
} // namespace

SetupWizard::SetupWizard(SettingsNotifier &settings, const CountryConfigRegistry &countries,
                         SetupWizardPlatform platform, QObject *parent)
    : QObject(parent), m_settings(settings), m_countries(countries), m_platform(std::move(platform)),
      m_country(settings.state().homeCountry)
{
    // Starts the coroutine and ignores its completion; the results arrive through the members and
    // changed().
    QCoro::connect(lookUpDefaultPath(), this, [] {});
}

// Matches the search anywhere in the name, ignoring case; an empty search keeps all countries.
// "land" finds Ireland and Iceland and lists Iceland first. The sort itself is case-sensitive, and
// equal names keep the map's order.
QList<CountryListEntry> SetupWizard::filterCountries(const CountryConfigMap &configs, const QString &search)
{
    const QString needle = search.toLower();
    QList<CountryListEntry> result;
    for (const auto &entry : configs) {
        if (entry.second.name.toLower().contains(needle))
            result.append({entry.first, entry.second.name});
    }
    std::stable_sort(result.begin(), result.end(), [](const CountryListEntry &a, const CountryListEntry &b) {
        return QString::compare(a.second, b.second, Qt::CaseSensitive) < 0;
    });
    return result;
}

// Display text: on Unix "/data/docs" becomes "/data/docs/Lunkerlog", on Windows the separators
// turn into backslashes. finish() hands the chosen folder itself to the settings, not this path.
QString SetupWizard::libraryFolderFor(const QString &path)
{
    return QDir::toNativeSeparators(QDir(path).filePath(QStringLiteral("Lunkerlog")));
}

// A missing folder gives an empty list, while a plain file or an unreadable folder throws, so the
// caller can tell the two apart. Sub-folders are not entered; hidden files are included.
QStringList SetupWizard::findImages(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    if (!info.isDir() || !info.isReadable())
        throw std::runtime_error(("Cannot list " + folder).toStdString());
    QStringList images;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo file = it.fileInfo();
        if (!file.isFile())
            continue;
        // Lower-cased so that "A.JPG" counts as well as "a.jpg".
        const QString name = file.fileName().toLower();
        if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg")) ||
            name.endsWith(QLatin1String(".png")))
            images << path;
    }
    // The directory iterator promises no order, so sorting makes the result repeatable.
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
    if (m_finishing)
        return false;
    switch (m_step) {
    case 0:
        return true;
    case 1:
        return !m_country.isEmpty();
    default:
        // The folder step needs both an ended lookup and a selected path.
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
    for (const auto &entry : filterCountries(m_countries.countryConfigs(), m_search))
        rows.append(QVariantMap{{QStringLiteral("code"), entry.first}, {QStringLiteral("name"), entry.second}});
    return rows;
}

QString SetupWizard::noMatchText() const
{
    return QStringLiteral("No countries match \"") + m_search + QStringLiteral("\"");
}

QString SetupWizard::locationTitle() const
{
    // The first test matters: two empty optionals compare equal, so without it a missing selection
    // would be called the default location.
    return m_selectedPath && m_selectedPath == m_defaultPath ? QStringLiteral("Default location")
                                                             : QStringLiteral("Custom location");
}

QString SetupWizard::libraryFolderText() const
{
    const std::optional<QString> path = m_selectedPath ? m_selectedPath : m_defaultPath;
    return path ? libraryFolderFor(*path) : QStringLiteral("Not selected");
}

bool SetupWizard::showUseDefault() const
{
    // Also true when a default exists and nothing is selected, since a filled optional differs
    // from an empty one.
    return m_defaultPath && m_defaultPath != m_selectedPath;
}

void SetupWizard::next()
{
    // Checked here as well as by the screen, so a call at the wrong moment has no effect.
    if (!canContinue())
        return;
    if (m_step < kSteps - 1) {
        ++m_step;
        Q_EMIT changed();
        return;
    }
    QCoro::connect(finish(), this, [] {});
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
    QCoro::connect(pickFolder(), this, [] {});
}

QCoro::Task<void> SetupWizard::lookUpDefaultPath()
{
    QPointer<SetupWizard> self(this);
    std::optional<QString> found;
    try {
        if (m_platform.documentsFolder)
            found = co_await m_platform.documentsFolder();
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Documents folder lookup failed"), e);
    }
    if (!self)
        co_return;
    if (found && !found->isEmpty()) {
        m_defaultPath = found;
        m_selectedPath = found;
    }
    // Cleared after a failed or empty lookup too; otherwise the user could not continue even with
    // a folder picked by hand.
    m_loadingDefault = false;
    Q_EMIT changed();
}

QCoro::Task<void> SetupWizard::pickFolder()
{
    if (!m_platform.pickFolder)
        co_return;
    QPointer<SetupWizard> self(this);
    const std::optional<QString> chosen = co_await m_platform.pickFolder(QStringLiteral("Choose library folder"));
    // A cancelled dialog returns no value and leaves the earlier selection in place.
    if (!self || !chosen)
        co_return;
    m_selectedPath = chosen;
    Q_EMIT changed();
}

// Saves the country, then the root, then looks for images. A failure while saving reopens the
// folder step with a message; a failure while listing images is just logged, because the library
// is set up by then.
QCoro::Task<void> SetupWizard::finish()
{
    if (m_finishing || !m_selectedPath)
        co_return;
    QPointer<SetupWizard> self(this);
    m_finishing = true;
    m_finishError.clear();
    Q_EMIT changed();

    // The wizard gives way as soon as the root is saved, so everything needed afterwards is copied.
    const QString path = *m_selectedPath;
    SettingsNotifier *settings = &m_settings;
    QPointer<SettingsNotifier> settingsGuard(settings);
    const auto offerImport = m_platform.offerImport;
    try {
        // The country goes first, while the wizard is sure to exist: m_country is a member and
        // must not be read after the wait for the root.
        co_await settings->setHomeCountry(m_country);
        co_await settings->setLibraryRootPath(path);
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

    // An error left in the settings is passed on as a message and then cleared, so it is not shown
    // a second time.
    if (self && settingsGuard && settings->state().lastError) {
        Q_EMIT message(*settings->state().lastError);
        settings->clearError();
    }

    QStringList images;
    try {
        images = findImages(path);
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Failed to list images in ") + path, e);
    }
    // Not guarded by self: the offer must still appear when the wizard is already gone, and it
    // uses just the local copies.
    if (!images.isEmpty() && offerImport)
        offerImport(path, int(images.size()), importOfferText(int(images.size())));
    if (self) {
        m_finishing = false;
        Q_EMIT changed();
    }
}
