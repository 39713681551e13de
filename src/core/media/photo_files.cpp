#include "media/photo_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace media {
namespace {

const QString kLibraryFolder = QStringLiteral("Lunkerlog");

// The sub-folders of `dir` a tree walk enters, in listing order.
QFileInfoList enterableSubfolders(const QDir &dir)
{
    QFileInfoList folders;
    // Without QDir::Hidden, dot-folders are left out (and folders with the hidden attribute on Windows).
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink() || info.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (info.fileName().compare(kLibraryFolder, Qt::CaseInsensitive) == 0)
            continue;
        folders.append(info);
    }
    return folders;
}

void collect(const QString &folder, bool recursive, QSet<QString> &entered, QStringList &files)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &info : entries) {
        if (info.isFile() && isPhotoFileName(info.fileName()))
            files.append(info.filePath());
    }
    if (!recursive)
        return;
    for (const QFileInfo &sub : enterableSubfolders(dir)) {
        // Bind mounts and junctions can still lead back to a folder already read.
        const QString canonical = sub.canonicalFilePath();
        if (canonical.isEmpty() || entered.contains(canonical))
            continue;
        entered.insert(canonical);
        collect(sub.filePath(), true, entered, files);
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
    const QString top = QFileInfo(folder).canonicalFilePath();
    if (top.isEmpty())
        return files;
    entered.insert(top);
    collect(folder, recursive, entered, files);
    return files;
}

bool hasEnterableSubfolders(const QString &folder)
{
    return !enterableSubfolders(QDir(folder)).isEmpty();
}

} // namespace media
