#pragma once
// lunkerlog-cli backup ROOT DEST: a copy of the library at ROOT in DEST that opens as a library.
// It reads the library's files only (no object graph: opening the library would run its legacy
// imports and create files in what is being backed up).

#include <QString>
#include <QTextStream>

namespace cli {
// Backs up the library at `root` into `destination`, printing progress lines and a summary line.
// Throws std::runtime_error with a one-line message when the backup was refused or failed.
void backupLibrary(const QString &root, const QString &destination, QTextStream &out);
} // namespace cli
