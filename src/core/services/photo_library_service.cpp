/*
 * Builds library paths for photos and copies files to them. The import coroutines work out the
 * relative path and its folder, hand the copy to copyIntoFolder on a worker thread, and log and
 * return the relative path once it succeeds. Lookups go the other way: libraryFilePath checks a
 * stored path and puts the library folder in front, and resolvePhoto adds a check of the disk. All
 * of these get the root through requireRoot, so configure must come first.
 */
#include "services/photo_library_service.h"

#include "media/source_file.h"
#include "utils/log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <filesystem>

namespace {

// Creates `folder` with its parents and copies `source` to `target`, replacing an existing file.
// Runs on a worker thread; gives the failure instead of throwing across the thread boundary.
std::exception_ptr copyIntoFolder(const QString &source, const QString &folder, const QString &target)
{
    try {
        std::error_code error;
        // A folder that already exists is not an error. The error_code form reports failure
        // without throwing, so the message can carry the folder's display name and the system's
        // reason.
        std::filesystem::create_directories(std::filesystem::path(media::encodePath(folder).toStdString()), error);
        if (error)
            throw FileSystemError(QStringLiteral("Cannot create ") + media::displayName(folder) + QStringLiteral(": ") +
                                      media::errorText(error.value(), folder),
                                  folder);
        media::copyFile(source, target);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

PhotoLibraryNotConfigured::PhotoLibraryNotConfigured()
    : std::logic_error("PhotoLibraryService not configured. Call configure() first (happens automatically when "
                       "SettingsNotifier loads the library path).")
{
}

UnsafeLibraryPath::UnsafeLibraryPath(const QString &relativePath)
    : std::invalid_argument("Refusing a photo path outside the library folder: " + relativePath.toStdString())
{
}

// The path is stored without being checked or created; folders appear with the first import.
// Calling it again redirects later operations, while an import already copying keeps the paths it
// has worked out.
void PhotoLibraryService::configure(const QString &root)
{
    m_root = root;
    Log::info(kTag, QStringLiteral("Configured with path: ") + root);
}

// The reference points into m_root, so it must not be held across a call to configure.
const QString &PhotoLibraryService::requireRoot() const
{
    if (!m_root)
        throw PhotoLibraryNotConfigured();
    return *m_root;
}

QString PhotoLibraryService::libraryFolder() const
{
    return requireRoot() + QStringLiteral("/Lunkerlog");
}

// "IMG.1.JPG" gives ".jpg", ".hidden" gives "", and "photo." gives ".". The test dot <= 0 covers
// both no dot (-1) and a leading one (0).
QString PhotoLibraryService::extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return fileName.mid(dot).toLower();
}

// The month is padded to two digits: May 2024 with id "a1" and ".jpg" gives
// "photos/2024/05/a1.jpg". The id is joined after the arg() calls, so a "%1" inside it would not
// be taken as a placeholder.
QString PhotoLibraryService::catchPhotoRelativePath(const DateTime &date, const QString &id, const QString &extension)
{
    return QStringLiteral("photos/%1/%2/").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')) + id +
           extension;
}

QString PhotoLibraryService::pendingPhotoRelativePath(const QString &id, const QString &extension)
{
    return QStringLiteral("photos/pending/") + id + extension;
}

// Judges the text alone and never looks at the disk. Drive prefixes and leading backslashes are
// refused on every platform, not only on Windows.
bool PhotoLibraryService::isSafeRelativePath(const QString &relativePath)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relativePath.startsWith(QLatin1Char('/')) || relativePath.startsWith(QLatin1Char('\\')) ||
        drive.match(relativePath).hasMatch() || QDir::isAbsolutePath(relativePath))
        return false;
    // Both separators count: a stored path may have been written on another system.
    int depth = 0;
    // depth counts the folders below the library's start. "photos/../a.jpg" goes 1, 0, 1 and
    // passes; "photos/../../a.jpg" reaches -1 and is refused. The test sits inside the loop
    // because "../photos" climbs out first yet ends at 0.
    for (const QString &part : relativePath.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (part == QLatin1String(".."))
            --depth;
        else if (!part.isEmpty() && part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

// Parameters are taken by value because the coroutine goes on after its caller's arguments may be
// gone.
QCoro::Task<QString> PhotoLibraryService::importPhoto(QString source, DateTime date, QString id)
{
    // Read before any work starts, so an unconfigured service fails without launching a copy.
    const QString library = libraryFolder();
    const QString extension = extensionOf(media::baseName(source));
    const QString relative = catchPhotoRelativePath(date, id, extension);
    // Cuts the file name off, leaving for example "photos/2024/05" as the folder to create.
    const QString folder = library + QLatin1Char('/') + relative.left(relative.lastIndexOf(QLatin1Char('/')));
    const QString target = library + QLatin1Char('/') + relative;
    // The future is a named local: GCC 12 destroys some temporaries of a co_await operand twice.
    QFuture<std::exception_ptr> copying = QtConcurrent::run(&copyIntoFolder, source, folder, target);
    const std::exception_ptr failure = co_await copying;
    // Rethrown here, on the awaiting side, so the caller gets the original exception type and no
    // success line is logged.
    if (failure)
        std::rethrow_exception(failure);
    Log::info(kTag, QStringLiteral("Imported photo: ") + relative);
    co_return relative;
}

QCoro::Task<QString> PhotoLibraryService::importPendingPhoto(QString source, QString id)
{
    const QString library = libraryFolder();
    const QString relative = pendingPhotoRelativePath(id, extensionOf(media::baseName(source)));
    // Must stay the same folder that pendingPhotoRelativePath uses, or the copy would go to a
    // folder that was not created.
    const QString folder = library + QStringLiteral("/photos/pending");
    const QString target = library + QLatin1Char('/') + relative;
    // The future is a named local: GCC 12 destroys some temporaries of a co_await operand twice.
    QFuture<std::exception_ptr> copying = QtConcurrent::run(&copyIntoFolder, source, folder, target);
    const std::exception_ptr failure = co_await copying;
    if (failure)
        std::rethrow_exception(failure);
    Log::info(kTag, QStringLiteral("Imported pending photo: ") + relative);
    co_return relative;
}

QString PhotoLibraryService::libraryFilePath(const QString &relativePath) const
{
    // Fetched first, so an unconfigured service raises PhotoLibraryNotConfigured even for an
    // unsafe path.
    const QString library = libraryFolder();
    if (!isSafeRelativePath(relativePath))
        throw UnsafeLibraryPath(relativePath);
    return library + QLatin1Char('/') + relativePath;
}

QString PhotoLibraryService::resolvePhoto(const QString &relativePath) const
{
    const QString full = libraryFilePath(relativePath);
    // A missing file only causes a warning; the path is still returned, and callers must cope with
    // a file that is not there.
    if (!QFileInfo::exists(full))
        Log::warn(kTag, QStringLiteral("Resolved file does not exist: ") + relativePath);
    return full;
}

void PhotoLibraryService::logMissingPhotos(const QStringList &relativePaths) const
{
    if (relativePaths.isEmpty())
        return;
    const qsizetype n = relativePaths.size();
    Log::warn(kTag, QStringLiteral("Resolved file does not exist: ") + QString::number(n) +
                        (n == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
                        QStringLiteral(" of the journal (first: ") + relativePaths.first() + QLatin1Char(')'));
}
