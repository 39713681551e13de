#pragma once
// PhotoLibraryService: copies imported photos into the library folder and turns the stored
// library-relative paths back into files.
//
//   catch photo    <root>/Lunkerlog/photos/<year>/<MM>/<id><ext>   stored as photos/<year>/<MM>/<id><ext>
//   pending photo  <root>/Lunkerlog/photos/pending/<id><ext>        stored as photos/pending/<id><ext>

#include "utils/dates.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// Raised by every operation that needs the library root before configure() was called.
class PhotoLibraryNotConfigured : public std::logic_error {
public:
    PhotoLibraryNotConfigured();
};

// Raised by resolvePhoto for a stored path that would point outside the library folder.
class UnsafeLibraryPath : public std::invalid_argument {
public:
    explicit UnsafeLibraryPath(const QString &relativePath);
};

class PhotoLibraryService {
public:
    inline static const QString kTag = QStringLiteral("PhotoLibrary");

    PhotoLibraryService() = default;

    void configure(const QString &root);
    const std::optional<QString> &root() const { return m_root; }

    // Copies `source` to photos/<year>/<MM>/<id><ext> (folders created as needed, an existing copy
    // replaced) and gives the relative path. The copy runs on a worker thread; it is written beside
    // the target as "<name>.part" and renamed, so an interrupted copy never looks like a photo.
    // The copy has the library's own mode (read-write for the owner), whatever the source's. Throws
    // media::SourceFileError when the source cannot be read, FileSystemError when the library
    // cannot be written (media::copyFile).
    QCoro::Task<QString> importPhoto(QString source, DateTime date, QString id);
    // Copies `source` to photos/pending/<id><ext> and gives the relative path.
    QCoro::Task<QString> importPendingPhoto(QString source, QString id);

    // The full path of a stored relative path (the file need not exist; a missing file is logged).
    // Refuses absolute paths and paths that climb out of the library folder.
    QString resolvePhoto(const QString &relativePath) const;
    // The same path without looking at the disk, for callers that check many files at once and
    // report the missing ones together (logMissingPhotos).
    QString libraryFilePath(const QString &relativePath) const;
    // One warning for photos of the journal that are not in the library:
    // "Resolved file does not exist: <n> photo(s) of the journal (first: <path>)". Nothing when empty.
    void logMissingPhotos(const QStringList &relativePaths) const;
    // <root>/Lunkerlog
    QString libraryFolderPath() const { return libraryFolder(); }

    // The extension of a file name: from its last "." to the end, lower-cased; "" when there is no
    // dot or the only dot is the first character.
    static QString extensionOf(const QString &fileName);
    static QString catchPhotoRelativePath(const DateTime &date, const QString &id, const QString &extension);
    static QString pendingPhotoRelativePath(const QString &id, const QString &extension);
    // Whether a stored path stays inside the library folder (relative, never above its start).
    static bool isSafeRelativePath(const QString &relativePath);
    static constexpr const char *kPartialSuffix = ".part";

private:
    const QString &requireRoot() const;
    QString libraryFolder() const; // root + "/Lunkerlog"

    std::optional<QString> m_root;
};
