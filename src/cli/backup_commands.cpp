/*
 * Runs the global backupLibrary() for the command line. Its progress callbacks become occasional
 * lines on `out`, a BackupError becomes std::runtime_error, and its report becomes one closing
 * summary line.
 */
#include "backup_commands.h"

#include <stdexcept>

#include "backup/library_backup.h"

namespace cli {
namespace {
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}
} // namespace

void backupLibrary(const QString &root, const QString &destination, QTextStream &out)
{
    LibraryBackupOptions options;
    options.progress = [&out](const LibraryBackupProgress &p) {
        using Phase = LibraryBackupProgress::Phase;
        // Outside the photos phase only a callback that reaches its total prints, so page-by-page
        // progress stays quiet.
        if (p.phase != Phase::photos) {
            if (p.done == p.total)
                out << p.item << ": " << p.total << " pages copied\n" << Qt::flush;
        } else if (p.done % 250 == 0 || p.done == p.total) {
            // With 600 photos this prints at 250, 500 and 600.
            out << "photos: " << p.done << '/' << p.total << '\n' << Qt::flush;
        }
        return true;
    };
    LibraryBackupReport report;
    try {
        // The leading :: picks the global function, not this wrapper of the same name.
        report = ::backupLibrary(root, destination, options);
    } catch (const BackupError &e) {
        throw std::runtime_error(e.what());
    }
    out << "Backed up " << root << "/Lunkerlog to " << destination << "/Lunkerlog in " << report.elapsedMs
        << "ms: journal.db " << report.journal.pages << " pages";
    if (report.venues)
        out << ", venue.db " << report.venues->pages << " pages";
    else
        out << ", no venue.db";
    out << ", photos " << report.photosCopied << " copied, " << report.photosUnchanged << " unchanged ("
        << megabytes(report.bytesCopied) << ")\n";
}
} // namespace cli
