#include "media/photo_files.h"

#include "media/source_file.h"

#include <QSet>

#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace media {
namespace {

const QString kLibraryFolder = QStringLiteral("Lunkerlog");

// The entries of a folder as the disk names them. QDir leaves out names that are not valid UTF-8
// (it cannot give them back to the system); these keep them (decodeFileName).
struct Entry {
    QString path;
    QString name;
    bool isFile = false;   // a regular file, or a link to one
    bool isFolder = false; // a folder that is not a link
};

QList<Entry> listEntries(const QString &folder)
{
    QList<Entry> entries;
    const QByteArray encoded = encodePath(folder);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..")
            continue;
        Entry entry;
        entry.name = decodeFileName(raw);
        entry.path = folder.endsWith(QLatin1Char('/')) ? folder + entry.name : folder + QLatin1Char('/') + entry.name;
        struct stat own {};
        if (::fstatat(dirFd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(own.st_mode)) {
            struct stat target {};
            entry.isFile = ::fstatat(dirFd, e->d_name, &target, 0) == 0 && S_ISREG(target.st_mode);
        } else {
            entry.isFile = S_ISREG(own.st_mode);
            entry.isFolder = S_ISDIR(own.st_mode);
        }
        entries.append(entry);
    }
    ::closedir(dir);
    return entries;
}

QString canonicalPath(const QString &path)
{
    char *resolved = ::realpath(encodePath(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString canonical = decodeFileName(QByteArray(resolved));
    ::free(resolved);
    return canonical;
}

// The sub-folders of `entries` a tree walk enters, in listing order.
QList<Entry> enterableSubfolders(const QList<Entry> &entries)
{
    QList<Entry> folders;
    for (const Entry &entry : entries) {
        // Dot-folders are hidden; links to folders are never entered.
        if (!entry.isFolder || entry.name.startsWith(QLatin1Char('.')))
            continue;
        if (entry.name.compare(kLibraryFolder, Qt::CaseInsensitive) == 0)
            continue;
        folders.append(entry);
    }
    return folders;
}

void collect(const QString &folder, bool recursive, QSet<QString> &entered, QStringList &files)
{
    const QList<Entry> entries = listEntries(folder);
    for (const Entry &entry : entries) {
        if (entry.isFile && isPhotoFileName(entry.name))
            files.append(entry.path);
    }
    if (!recursive)
        return;
    for (const Entry &sub : enterableSubfolders(entries)) {
        // Bind mounts and junctions can still lead back to a folder already read.
        const QString canonical = canonicalPath(sub.path);
        if (canonical.isEmpty() || entered.contains(canonical))
            continue;
        entered.insert(canonical);
        collect(sub.path, true, entered, files);
    }
}

} // namespace

const QStringList &photoExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("heic"), QStringLiteral("heif")};
    return extensions;
}

bool isPhotoFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1).toLower();
    return photoExtensions().contains(extension);
}

QStringList listPhotoFiles(const QString &folder, bool recursive)
{
    QStringList files;
    QSet<QString> entered;
    const QString top = canonicalPath(folder);
    if (top.isEmpty())
        return files;
    entered.insert(top);
    collect(folder, recursive, entered, files);
    return files;
}

bool hasEnterableSubfolders(const QString &folder)
{
    return !enterableSubfolders(listEntries(folder)).isEmpty();
}

} // namespace media
