/*
 * Converts file names between raw bytes and QString, and opens, reads, maps, writes and copies
 * files through POSIX calls, turning their errno into exceptions worded by errorText. Paths pass
 * through encodePath before open, stat, unlink and rename, and through displayName before they
 * enter a message. A SourceFile owns one descriptor and at most one mapping; read moves the
 * descriptor's position, map does not. copyFile joins both sides: SourceFile supplies chunks,
 * writeAll stores them in a partial file, and a rename puts it in place.
 */
#include "media/source_file.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {
namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

bool isKeptByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// A lone low surrogate of the kept range (not the second half of a pair).
bool keptAt(const QString &s, qsizetype i)
{
    // The look back matters because a real pair can end in this range: U+1F480 is D83D DC80, and
    // its second half must not be taken for byte 0x80.
    return isKeptByte(s.at(i).unicode()) && (i == 0 || !s.at(i - 1).isHighSurrogate());
}

bool hasKeptBytes(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (keptAt(s, i))
            return true;
    }
    return false;
}

int openFile(const QByteArray &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

[[noreturn]] void failWriting(int errnum, const QString &path)
{
    throw FileSystemError(QStringLiteral("Cannot write ") + displayName(path) + QStringLiteral(": ") +
                              errorText(errnum, path),
                          path);
}

// A new file at `path` (an existing one emptied) whose owner may read and write it.
int createForWriting(const QString &path)
{
    const int fd = openFile(encodePath(path), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        failWriting(errno, path);
    struct stat st {};
    // The mode given to open is cut by the umask and ignored for an existing file. With umask 0222
    // a new file starts as 0444 and becomes 0644 here.
    if (::fstat(fd, &st) == 0 && (st.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        ::fchmod(fd, (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    return fd;
}

// Writes all of `size` bytes; gives 0 or the errno of the failure (a short write is retried, so a
// full disk reports ENOSPC rather than a generic error).
int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this a write that takes nothing would loop forever.
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

int closeChecked(int fd)
{
    // Not retried after EINTR: Linux has already released the descriptor, and its number may by
    // then belong to another thread's file.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace

QString decodeFileName(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Invalid sequences decode to U+FFFD, so only a name that survives the round trip is kept as
    // text. Otherwise each byte is stored on its own, valid sequences included: byte 0xE9 becomes
    // U+DCE9.
    if (text.toUtf8() == bytes)
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text.append(b < 0x80 ? QChar(b) : QChar(char16_t(kKeptByteBase + b)));
    }
    return text;
}

QByteArray encodePath(const QString &path)
{
    if (!hasKeptBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!keptAt(path, i))
            continue;
        // Ordinary text between kept bytes is encoded as whole runs, so surrogate pairs stay
        // together. A path may therefore mix normal folders with a kept name.
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += char(path.at(i).unicode() - kKeptByteBase);
        start = i + 1;
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

QString displayName(const QString &path)
{
    if (!hasKeptBytes(path))
        return path;
    QString text = path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (keptAt(path, i))
            text[i] = QChar(char16_t(text.at(i).unicode() - kKeptByteBase));
    }
    return text;
}

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString errorText(int errnum, const QString &path)
{
    if (errnum == ENOSPC || errnum == EDQUOT) {
        // The mount point of the nearest folder that exists.
        QString folder = QFileInfo(path).absolutePath();
        // The target's folder may not exist yet, so this climbs to an ancestor that does; the test
        // for the root ends the climb.
        while (!folder.isEmpty() && !QFileInfo(folder).isDir() && folder != QLatin1String("/"))
            folder = QFileInfo(folder).absolutePath();
        const QString root = QStorageInfo(folder).rootPath();
        return QStringLiteral("Not enough space on ") + (root.isEmpty() ? folder : root);
    }
    return QString::fromLocal8Bit(std::strerror(errnum));
}

SourceFile::SourceFile(const QString &path) : m_path(path)
{
    // O_NONBLOCK lets a pipe without a writer open at once, to be refused below; O_NOCTTY stops a
    // terminal from becoming the process's controlling one.
    m_fd = openFile(encodePath(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0)
        fail(errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        // Saved first because close may change errno. The close is explicit because a constructor
        // that throws never runs the destructor.
        const int e = errno;
        ::close(m_fd);
        m_fd = -1;
        fail(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw SourceFileError(QStringLiteral("Cannot read ") + displayName(path) + QStringLiteral(": not a regular file"),
                              path);
    }
    m_size = st.st_size;
}

SourceFile::~SourceFile()
{
    // Pointers given out by map() end here. The length must equal the one mapped, so m_size stays
    // fixed after construction.
    if (m_map)
        ::munmap(m_map, size_t(m_size));
    if (m_fd >= 0)
        ::close(m_fd);
}

void SourceFile::fail(int errnum) const
{
    throw SourceFileError(QStringLiteral("Cannot read ") + displayName(m_path) + QStringLiteral(": ") +
                              errorText(errnum, m_path),
                          m_path);
}

const uchar *SourceFile::map()
{
    // mmap rejects a length of zero.
    if (m_size == 0)
        return nullptr;
    if (!m_map) {
        void *p = ::mmap(nullptr, size_t(m_size), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (p == MAP_FAILED)
            fail(errno);
        m_map = p;
    }
    return static_cast<const uchar *>(m_map);
}

QByteArray SourceFile::read(qint64 max)
{
    QByteArray buffer(qsizetype(max), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), size_t(max));
        if (n >= 0) {
            // A read may return fewer bytes than asked before the end of the file; only an empty
            // result marks the end.
            buffer.truncate(qsizetype(n));
            return buffer;
        }
        if (errno != EINTR)
            fail(errno);
    }
}

qint64 regularFileSize(const QString &path)
{
    struct stat st {};
    if (::stat(encodePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

void copyFile(const QString &source, const QString &target)
{
    // Opened before the partial file is created, so an unreadable source leaves the target's
    // folder untouched.
    SourceFile in(source);
    const QString partial = target + QStringLiteral(".part");
    const int out = createForWriting(partial);
    auto abandon = [&](int errnum) {
        ::close(out);
        ::unlink(encodePath(partial).constData());
        // With 0 this returns after the clean-up, so the caller can rethrow the read error;
        // otherwise it throws.
        if (errnum)
            failWriting(errnum, target);
    };
    try {
        constexpr qint64 kChunk = 1 << 20;
        for (;;) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty())
                break;
            // The FileSystemError thrown by abandon is the base class, so the handler below does
            // not catch it and the descriptor is not closed twice.
            if (const int e = writeAll(out, chunk.constData(), chunk.size()))
                abandon(e);
        }
    } catch (const SourceFileError &) {
        abandon(0);
        throw;
    }
    // Some file systems report a failed write only at close, so this is checked before the rename.
    if (const int e = closeChecked(out)) {
        ::unlink(encodePath(partial).constData());
        failWriting(e, target);
    }
    if (::rename(encodePath(partial).constData(), encodePath(target).constData()) != 0) {
        const int e = errno;
        ::unlink(encodePath(partial).constData());
        failWriting(e, target);
    }
}

void writeNewFile(const QByteArray &bytes, const QString &path)
{
    const int fd = createForWriting(path);
    int e = writeAll(fd, bytes.constData(), bytes.size());
    // After a failed write the result of close is ignored, so e keeps the first error.
    if (e) {
        ::close(fd);
    } else {
        e = closeChecked(fd);
    }
    if (e) {
        ::unlink(encodePath(path).constData());
        failWriting(e, path);
    }
}

} // namespace media
