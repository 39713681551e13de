#pragma once
// Photos as the imports find them: file names as the disk holds them, files opened without ever
// waiting on a pipe or a device, copies with the library's own file mode, and failures told with
// the system's own reason.
//
// File names that are not valid UTF-8 (a camera card written on another system, "café" in
// Latin-1) cannot be held in a QString as they are. decodeFileName keeps each of their bytes
// >= 0x80 as a lone surrogate U+DC80..U+DCFF, which no valid name contains, and encodePath gives
// the original bytes back, so such a file is read like any other. Only the functions of this file
// understand those paths; displayName gives a text fit for titles and messages.

#include "services/file_system_error.h"

#include <QByteArray>
#include <QString>

namespace media {

// The name as a QString; bytes of a name that is not valid UTF-8 are kept as described above.
QString decodeFileName(const QByteArray &bytes);
// The bytes of a path made of decodeFileName parts (and ordinary text).
QByteArray encodePath(const QString &path);
// The path or name with every kept byte shown as its Latin-1 character ("caf\xe9" -> "café").
QString displayName(const QString &path);
// The last component of a path, as it is (no decoding).
QString baseName(const QString &path);

// The system's text for `errnum` about `path`: "Not enough space on <mount point>" for a full disk
// or an exhausted quota, else strerror's text ("Permission denied").
QString errorText(int errnum, const QString &path);

// The source of an import or an export could not be opened or read (it is missing, unreadable,
// not a regular file, or failed while being read). Other files of a run can still be read.
class SourceFileError : public FileSystemError {
public:
    using FileSystemError::FileSystemError;
};

// A regular file opened for reading. Opening never blocks (a pipe or a device put where a photo
// was is refused, not waited on) and checks the kind of the file that was opened, not of the name.
class SourceFile {
public:
    // Throws SourceFileError: "Cannot read <display path>: <reason>".
    explicit SourceFile(const QString &path);
    ~SourceFile();
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }
    const QString &path() const { return m_path; }
    // The whole file mapped read-only (nullptr for an empty file). Pages are read only when touched,
    // so reading a few metadata blocks of a large file costs those blocks.
    const uchar *map();
    // Up to `max` bytes from the current position; empty at the end. Throws SourceFileError.
    QByteArray read(qint64 max);
    [[noreturn]] void fail(int errnum) const;

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    void *m_map = nullptr;
};

// The size of the regular file at `path` (links followed), or -1 when there is none.
qint64 regularFileSize(const QString &path);

// Copies `source` to `target` through "<target>.part", renamed once complete, so an interrupted
// copy never looks like a photo; an existing target is replaced. The copy is a new file with the
// library's mode (read-write for the owner, the rest as the umask allows), never the source's.
// Throws SourceFileError when the source cannot be read and FileSystemError when the copy cannot
// be written (errorText's reason; nothing is left behind).
void copyFile(const QString &source, const QString &target);

// Writes `bytes` as the file `path` (created or emptied first) with the same mode as copyFile's.
// Throws FileSystemError (errorText's reason); a failed write removes the file.
void writeNewFile(const QByteArray &bytes, const QString &path);

} // namespace media
