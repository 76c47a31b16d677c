/*
 * Writes an output either through a temporary file renamed over the target or straight into a
 * stream. Open resolves the path's links and picks one of the two, so that only file or only
 * stream is set; Write, Flush and Commit then work on that device. Each step first asks the
 * process-wide fault hook whether it should fail. Failures up to the rename go through Fail, which
 * records the reason and cancels the output; done then makes later writes fail with that same
 * reason.
 */
#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace outputfile {

namespace {

// A function-local static is constructed on first use, so the hook can be set or read even while
// other static objects are still being initialised.
FaultHook& Hook()
{
    static FaultHook hook;
    return hook;
}

QString SystemError(int code)
{
    return qt_error_string(code);
}

// What a path names, after its symbolic links.
struct Resolved
{
    enum What { Missing, Regular, Stream, Folder, Other, Failed } what = Failed;
    QString target; // where the links lead (the path itself when it is no link)
    QString reason; // for Failed
};

#ifndef Q_OS_WIN

// The longest chain of links followed, as the system's own limit.
constexpr int kMaxLinks = 40;

Resolved Fails(int code)
{
    return Resolved{Resolved::Failed, QString(), SystemError(code)};
}

// Where a chain of links ends that leads to nothing (or the path itself
// when it is no link): the file to create.
Resolved EndOfDanglingLinks(const QString& path)
{
    // Works on the encoded bytes of the name, because lstat and readlink take and give bytes; only
    // the final name is decoded again.
    QByteArray current = QFile::encodeName(path);
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0) {
            if (errno == ENOENT)
                return Resolved{Resolved::Missing, QFile::decodeName(current), QString()};
            return Fails(errno);
        }
        if (!S_ISLNK(st.st_mode))
            return Fails(EEXIST); // it appeared meanwhile
        // The check comes before the link is read, so 40 links are followed and a 41st ends in
        // ELOOP. A cycle of links ends the same way.
        if (links == kMaxLinks)
            return Fails(ELOOP);
        constexpr int kMaxLinkText = 4096;
        QByteArray text(kMaxLinkText, '\0');
        const ssize_t n = ::readlink(current.constData(), text.data(), size_t(text.size()));
        if (n < 0)
            return Fails(errno);
        // readlink cuts a long text without reporting it, so a completely filled buffer may hold
        // only part of the target and is refused.
        if (n == kMaxLinkText)
            return Fails(ENAMETOOLONG);
        text.truncate(int(n));
        // A relative link counts from the folder that holds it: "/a/b" with the text "c" leads to
        // "/a/c". Without a slash in the current name the text stays relative to the working
        // directory.
        if (!text.startsWith('/')) {
            const int slash = current.lastIndexOf('/');
            text.prepend(slash < 0 ? QByteArray() : current.left(slash + 1));
        }
        current = text;
    }
}

Resolved Resolve(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // stat follows links, so ENOENT means either that nothing has this name or that a link in it
    // leads nowhere; the walk over the links tells which name to create.
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return EndOfDanglingLinks(path);
        return Fails(errno);
    }
    if (S_ISDIR(st.st_mode))
        return Resolved{Resolved::Folder, path, QString()};
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
        return Resolved{Resolved::Stream, path, QString()};
    if (!S_ISREG(st.st_mode))
        return Resolved{Resolved::Other, path, QString()};
    // A path whose last part is no link is kept as the caller spelled it; only a link needs
    // realpath, whose result is allocated with malloc and must be freed here.
    struct stat link;
    if (::lstat(name.constData(), &link) == 0 && !S_ISLNK(link.st_mode))
        return Resolved{Resolved::Regular, path, QString()};
    // The file a link leads to is replaced in its own folder.
    char* real = ::realpath(name.constData(), nullptr);
    if (!real)
        return Fails(errno);
    Resolved resolved{Resolved::Regular, QFile::decodeName(real), QString()};
    std::free(real);
    return resolved;
}

#else

// exists() looks through a link, so a dangling one is Missing with the link's target as the file
// to create. Stream is not returned here.
Resolved Resolve(const QString& path)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    if (!info.exists())
        return Resolved{Resolved::Missing, target, QString()};
    if (info.isDir())
        return Resolved{Resolved::Folder, target, QString()};
    if (info.isFile())
        return Resolved{Resolved::Regular, target, QString()};
    return Resolved{Resolved::Other, target, QString()};
}

#endif

// Accepts the name, a dot and six letters or digits: for "a.bin" an entry must have 5 + 1 + 6 = 12
// characters, as "a.bin.Xy12Z9" has. The file itself and names such as "a.bin.old" do not match.
bool IsStrayName(const QString& entry, const QString& name)
{
    constexpr int kRandomPart = 6;
    if (entry.size() != name.size() + 1 + kRandomPart || !entry.startsWith(name) ||
        entry[name.size()] != QLatin1Char('.'))
        return false;
    for (int k = name.size() + 1; k < entry.size(); ++k) {
        const QChar c = entry[k];
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

} // namespace

void SetFaultHook(FaultHook hook)
{
    Hook() = std::move(hook);
}

OutputFile::OutputFile(const QString& path) : path(path) {}

OutputFile::~OutputFile()
{
    if (!done)
        Cancel();
}

// Returns false so that callers can fail in one statement. Cancel leaves error alone, so the
// reason outlives the device.
bool OutputFile::Fail(const QString& what)
{
    error = what;
    Cancel();
    return false;
}

// True means that the step has to fail and that Fail has already run, so the caller only returns
// false. The hook gets the plain path until Open has resolved the target.
bool OutputFile::Injected(Step step, const QString& what)
{
    const FaultHook& hook = Hook();
    const int code = hook ? hook(step, target.isEmpty() ? path : target) : 0;
    if (code == 0)
        return false;
    Fail(what.isEmpty() ? SystemError(code)
                        : QStringLiteral("%1: %2").arg(what, SystemError(code)));
    return true;
}

QIODevice* OutputFile::Device() const
{
    if (file)
        return file.get();
    return stream.get();
}

bool OutputFile::Open()
{
    error.clear();
    if (path.isEmpty())
        return Fail(QStringLiteral("the name is empty"));
    if (Injected(Step::Open, QString()))
        return false;
    const Resolved resolved = Resolve(path);
    target = resolved.target;
    switch (resolved.what) {
    case Resolved::Missing:
    case Resolved::Regular: return OpenReplaced(resolved.target);
    case Resolved::Stream: return OpenStream(resolved.target);
    case Resolved::Folder: return Fail(QStringLiteral("it is a folder"));
    case Resolved::Other:
        return Fail(QStringLiteral(
            "it is neither a regular file nor a FIFO or a character device (a socket or a block "
            "device)"));
    case Resolved::Failed: return Fail(resolved.reason);
    }
    return Fail(QStringLiteral("it cannot be written"));
}

bool OutputFile::OpenReplaced(const QString& name)
{
    // This has to come before the new temporary file is created, since that file's name has the
    // same pattern and would be removed too.
    if (removeStrays)
        RemoveStrays(name);
    // A rename needs write permission on the folder, not on the old file, so the file's own
    // read-only state has to be asked for separately.
    const QFileInfo existing(name);
    if (existing.exists() && !existing.isWritable())
        return Fail(QStringLiteral("the file is read-only"));
    file = std::make_unique<QSaveFile>(name);
    // Never written in place: a failure must leave the old file whole.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly)) {
        const QString reason = file->errorString();
        return Fail(reason.isEmpty() ? QStringLiteral("cannot create a file in its folder")
                                     : reason);
    }
    kind = Kind::Replace;
    return true;
}

bool OutputFile::OpenStream(const QString& name)
{
#ifndef Q_OS_WIN
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once with ENXIO; without it,
    // open waits for one.
    if (fifoMustHaveReader)
        flags |= O_NONBLOCK;
    const QByteArray native = QFile::encodeName(name);
    int fd;
    // A signal can interrupt an open that waits for a reader; the wait is then taken up again.
    do
        fd = ::open(native.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(errno == ENXIO ? QStringLiteral("no process reads the FIFO")
                                   : SystemError(errno));
    struct stat st;
    // What was opened is what is written: it may have changed since it was looked at.
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        return Fail(QStringLiteral("it changed while it was opened"));
    }
    // The flag was wanted for the open alone. Left set, a write to a full pipe would fail instead
    // of waiting for the reader.
    if (fifoMustHaveReader)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    stream = std::make_unique<QFile>();
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!stream->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(stream->errorString());
    }
    kind = Kind::Stream;
    return true;
#else
    Q_UNUSED(name);
    return Fail(QStringLiteral("it is not a regular file"));
#endif
}

void OutputFile::RemoveStrays(const QString& name) const
{
    const QFileInfo info(name);
    QDir folder = info.absoluteDir();
    const QString base = info.fileName();
    for (const QString& entry :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        // The result of remove is ignored: a leftover that cannot be deleted does not stop the new
        // write.
        if (IsStrayName(entry, base))
            folder.remove(entry);
    }
}

bool OutputFile::Write(const QByteArray& bytes)
{
    QIODevice* device = Device();
    // After an earlier failure the first reason is kept instead of being replaced by "it is not
    // open".
    if (!device || done)
        return Fail(error.isEmpty() ? QStringLiteral("it is not open") : error);
    if (Injected(Step::Write, QStringLiteral("cannot write it")))
        return false;
    // A short write counts as a failure too. Success may only mean that the bytes are buffered, so
    // a full disk can first show up in Flush.
    if (device->write(bytes) != bytes.size())
        return Fail(QStringLiteral("cannot write it: %1").arg(device->errorString()));
    return true;
}

bool OutputFile::Flush()
{
    // Lets a caller flush several outputs first and commit them afterwards: the Flush inside
    // Commit then returns at once.
    if (flushed)
        return true;
    QFileDevice* device = file ? static_cast<QFileDevice*>(file.get()) : stream.get();
    if (!device || done)
        return Fail(error.isEmpty() ? QStringLiteral("it is not open") : error);
    if (Injected(Step::Flush, QStringLiteral("cannot write it")))
        return false;
    // Asking for error() as well catches a failure the device still records from bytes written
    // directly through Device().
    if (!device->flush() || device->error() != QFileDevice::NoError)
        return Fail(QStringLiteral("cannot write it: %1").arg(device->errorString()));
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (kind == Kind::Replace) {
        if (Injected(Step::Sync, QStringLiteral("cannot flush it to the disk")))
            return false;
#ifndef Q_OS_WIN
#ifdef Q_OS_LINUX
        const int synced = ::fdatasync(file->handle());
#else
        const int synced = ::fsync(file->handle());
#endif
        // A file system that cannot sync says EINVAL; every other error is one.
        if (synced != 0 && errno != EINVAL)
            return Fail(QStringLiteral("cannot flush it to the disk: %1").arg(SystemError(errno)));
#endif
    }
    flushed = true;
    return true;
}

bool OutputFile::Commit()
{
    if (!Flush())
        return false;
    if (kind == Kind::Stream) {
        stream->close();
        done = true;
        return true;
    }
    if (Injected(Step::Rename, QStringLiteral("cannot replace it")))
        return false;
    if (!file->commit()) {
        const QString reason = file->errorString();
        return Fail(QStringLiteral("cannot replace it: %1").arg(reason));
    }
    // From here on the target holds the new content. A failure below still returns false, but it
    // only says that the rename may not survive a crash.
    file.reset();
    done = true;
#ifndef Q_OS_WIN
    // The rename is only lasting once the folder is on the disk too.
    if (Injected(Step::SyncFolder, QStringLiteral("cannot flush its folder to the disk")))
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened for reading is left unsynced, and the commit still succeeds.
    if (fd >= 0) {
        const int synced = ::fsync(fd);
        // Saved before close, which may change errno.
        const int code = errno;
        ::close(fd);
        if (synced != 0 && code != EINVAL) {
            error =
                QStringLiteral("cannot flush its folder to the disk: %1").arg(SystemError(code));
            return false;
        }
    }
#endif
    return true;
}

// Leaves error and kind as they are, and a second call finds nothing more to drop. Bytes already
// given to a stream cannot be taken back.
void OutputFile::Cancel()
{
    // The temporary file goes with the QSaveFile that is not committed.
    file.reset();
    if (stream)
        stream->close();
    stream.reset();
    done = true;
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    OutputFile out(path);
    // Stops at the first step that fails, whose reason is then in Error(). On success *error is
    // not touched.
    const bool ok = out.Open() && out.Write(bytes) && out.Commit();
    if (!ok && error)
        *error = out.Error();
    return ok;
}

} // namespace outputfile
