/*
 * Makes one path for each row of kTargets, lets a callback write to it, and checks what is then on
 * disk. ExpectEveryTarget builds a fresh Scene for each row: the constructor makes the target, and
 * an empty path afterwards means the row is skipped with a printed reason. Scene::Check first
 * compares the reported success with the row's written flag, then looks at the kind of the path,
 * the bytes and the names in the folder. For the FIFO a second thread collects the bytes from
 * construction on. That thread has to be joined before its buffer is read or the scene's members
 * go away.
 */
#include "OutputTargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace outputtargets {

// clang-format off
const TargetRow kTargets[9] = {
    {Target::NewFile,        "new file",                true},
    {Target::ExistingFile,   "existing file",           true},
    {Target::ReadOnlyFolder, "file in read-only folder", false},
    {Target::Fifo,           "FIFO with a reader",      true},
    {Target::CharDevice,     "character device",        true},
    {Target::LinkToFile,     "symlink to a file",       true},
    {Target::LinkToDevice,   "symlink to a device",     true},
    {Target::DanglingLink,   "dangling symlink",        true},
    {Target::Folder,         "folder",                  false},
};
// clang-format on

namespace {

// The null device's numbers, for a private copy of it.
const dev_t kNullDevice = makedev(1, 3);

// The result is a temporary that lives to the end of the full expression, so constData() may be
// passed straight to a system call but not kept in a pointer.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file gives a marker text and not an empty array, so a missing file is not mistaken
// for an empty one in Check.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool MakeNullDevice(const QString& path)
{
    return ::mknod(Native(path).constData(), S_IFCHR | 0666, kNullDevice) == 0;
}

// The flags are read first and written back with one bit changed, so the folder's other attributes
// survive. False means the folder could not be opened or the file system or the process's rights
// did not allow the change.
bool SetImmutable(const QString& folder, bool on)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Uses lstat, so a symbolic link is reported as a link and not as what it leads to. Zero, for a
// path that is not there, equals none of the S_IF kinds Check compares with.
mode_t KindOf(const QString& path)
{
    struct stat st;
    if (::lstat(Native(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

QString LinkText(const QString& path)
{
    char text[4096];
    // readlink adds no terminating zero, so the text's length has to come from n.
    const ssize_t n = ::readlink(Native(path).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, int(n)));
}

// Uses stat, which follows links, and compares the device number as well, so another character
// device put in its place does not pass.
bool IsNullDevice(const QString& path)
{
    struct stat st;
    return ::stat(Native(path).constData(), &st) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == kNullDevice;
}

} // namespace

void ExpectEveryTarget(const std::string& what, const QByteArray& expected,
                       const std::function<WriteOutcome(const QString& path)>& write,
                       const std::function<QString(const QString& path)>& named,
                       const QByteArray& oldBytes)
{
    for (const TargetRow& row : kTargets) {
        // The scene lives for one turn of the loop, also when the row is skipped, so its reader
        // and folder are gone before the next target is made.
        Scene scene(row.target, oldBytes);
        if (scene.Path().isEmpty()) {
            std::printf("[ SKIPPED  ] %s, target \"%s\": %s\n", what.c_str(), row.name,
                        qPrintable(scene.SkipReason()));
            continue;
        }
        const WriteOutcome outcome = write(scene.Path());
        const std::string context =
            what + ", target \"" + row.name + "\"\n" + outcome.message.toStdString();
        EXPECT_TRUE(scene.Check(outcome.succeeded, expected)) << context;
        if (!row.written) {
            EXPECT_TRUE(outcome.message.contains(named(scene.Path()))) << context;
        }
    }
}

bool MakeFullDevice(const QString& path)
{
    return ::mknod(Native(path).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

QStringList Entries(const QString& folder)
{
    // System is needed to list FIFOs, devices and dangling links, and Hidden to show a leftover
    // file whose name starts with a dot.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The path is set only once its target is complete, so an empty path is the sign of failure. Cases
// with a known reason fill skip themselves; the others break and get their text at the end.
Scene::Scene(Target target, const QByteArray& oldBytes) : target(target), oldBytes(oldBytes)
{
    if (!folder.isValid()) {
        skip = QStringLiteral("no temporary folder");
        return;
    }
    folderPath = folder.path();
    const QString out = folderPath + QStringLiteral("/out");
    switch (target) {
    case Target::NewFile: path = out; break;
    case Target::ExistingFile:
        if (WriteBytes(out, oldBytes))
            path = out;
        break;
    case Target::ReadOnlyFolder: {
        const QString ro = folderPath + QStringLiteral("/ro");
        // The old file has to be written before the folder is closed to writing, since nothing can
        // be created in it afterwards.
        if (!QDir().mkdir(ro) || !WriteBytes(ro + QStringLiteral("/out"), oldBytes))
            break;
        // Root writes into any folder whatever its mode: an immutable one it cannot.
        if (IsRoot() ? (immutable = SetImmutable(ro, true))
                     : ::chmod(Native(ro).constData(), 0555) == 0)
            path = ro + QStringLiteral("/out");
        else
            skip = QStringLiteral("this file system has no immutable folders");
        break;
    }
    case Target::Fifo:
        if (::mkfifo(Native(out).constData(), 0600) == 0) {
            // StartReader opens the member path, so it must be set first.
            path = out;
            StartReader();
        }
        break;
    case Target::CharDevice:
        if (!IsRoot())
            skip = QStringLiteral("only root makes devices");
        else if (MakeNullDevice(out))
            path = out;
        else
            skip = QStringLiteral("mknod is not allowed here");
        break;
    case Target::LinkToFile:
        linkTarget = folderPath + QStringLiteral("/file");
        if (WriteBytes(linkTarget, oldBytes) &&
            ::symlink("file", Native(out).constData()) == 0) // relative to the link's folder
            path = out;
        break;
    case Target::LinkToDevice:
        // Never the machine's own /dev/null as root: a fault would replace it.
        linkTarget = IsRoot() ? folderPath + QStringLiteral("/null") : QStringLiteral("/dev/null");
        if (IsRoot() && !MakeNullDevice(linkTarget))
            skip = QStringLiteral("mknod is not allowed here");
        else if (::symlink(Native(linkTarget).constData(), Native(out).constData()) == 0)
            path = out;
        break;
    case Target::DanglingLink:
        // Nothing is created here: a write through the link has to make this file, and Check looks
        // for it under this name.
        linkTarget = folderPath + QStringLiteral("/made");
        if (::symlink("made", Native(out).constData()) == 0)
            path = out;
        break;
    case Target::Folder:
        if (QDir().mkdir(out))
            path = out;
        break;
    }
    // The text comes from errno, so another call placed between the failing one and this line
    // could change the reason shown.
    if (path.isEmpty() && skip.isEmpty())
        skip = QStringLiteral("the target could not be made: %1").arg(qt_error_string(errno));
}

// Runs before the members are destroyed, which both steps rely on: destroying a thread that is
// still joinable would end the process, and QTemporaryDir can only remove the folder's contents
// once "ro" is writable again. The immutable flag goes first because chmod fails while it is set.
Scene::~Scene()
{
    StopReader();
    if (target == Target::ReadOnlyFolder && !folderPath.isEmpty()) {
        const QString ro = folderPath + QStringLiteral("/ro");
        if (immutable)
            SetImmutable(ro, false);
        ::chmod(Native(ro).constData(), 0755);
    }
}

void Scene::StartReader()
{
    // Opened without waiting, so the reader is there before any writer; it reads
    // until it is stopped, and then takes what is left.
    readerFd = ::open(Native(path).constData(), O_RDONLY | O_NONBLOCK);
    if (readerFd < 0)
        return;
    reader = std::thread([this] {
        char buffer[65536];
        for (;;) {
            // The flag is loaded before the read, not after it. Suppose a read finds nothing, then
            // 40 bytes arrive and the stop is set: last is still false in this round, so one more
            // round follows and takes the 40 bytes.
            const bool last = stopReader.load();
            const ssize_t n = ::read(readerFd, buffer, sizeof buffer);
            // Zero (no writer has the FIFO open) and an error such as EAGAIN (a writer is there,
            // but no data) are treated alike: nothing for now. The reader therefore outlives a
            // writer that closes.
            if (n > 0) {
                got.append(buffer, int(n));
                continue;
            }
            if (last)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// May be called again, as Check and then the destructor do: after the first call the thread is no
// longer joinable and the descriptor is -1. The join comes before the close, so the thread cannot
// read from a closed or reused descriptor.
void Scene::StopReader()
{
    if (reader.joinable()) {
        stopReader = true;
        reader.join();
    }
    if (readerFd >= 0)
        ::close(readerFd);
    readerFd = -1;
}

QByteArray Scene::ReaderGot()
{
    // The join makes the thread's appends visible here, so the buffer needs no lock. Bytes written
    // to the FIFO after this are not collected.
    StopReader();
    return got;
}

::testing::AssertionResult Scene::Check(bool succeeded, const QByteArray& bytes)
{
    bool written = true;
    for (const TargetRow& row : kTargets)
        if (row.target == target)
            written = row.written;
    if (succeeded != written)
        return ::testing::AssertionFailure()
               << (written ? "the write failed" : "the write was not refused");
    const QString out = folderPath + QStringLiteral("/out");
    // The exact names the scene's folder may hold at the end; a temporary file left beside the
    // output makes the final comparison fail.
    QStringList expected{QStringLiteral("out")};
    auto fail = [](const char* what) { return ::testing::AssertionFailure() << what; };
    switch (target) {
    case Target::NewFile:
    case Target::ExistingFile:
        if (KindOf(out) != S_IFREG)
            return fail("the output is no regular file");
        if (ReadBytes(out) != bytes)
            return fail("the file does not hold what was written");
        break;
    case Target::ReadOnlyFolder: {
        expected = QStringList{QStringLiteral("ro")};
        const QString ro = folderPath + QStringLiteral("/ro");
        if (ReadBytes(ro + QStringLiteral("/out")) != oldBytes)
            return fail("the old file changed");
        if (Entries(ro) != QStringList{QStringLiteral("out")})
            return ::testing::AssertionFailure()
                   << "the read-only folder holds " << Entries(ro).join(' ').toStdString();
        break;
    }
    case Target::Fifo:
        if (KindOf(out) != S_IFIFO)
            return fail("the FIFO was replaced");
        if (ReaderGot() != bytes)
            return fail("the FIFO's reader did not get what was written");
        break;
    case Target::CharDevice:
        // KindOf does not follow links and IsNullDevice does, so the two together show that the
        // path itself is the device.
        if (KindOf(out) != S_IFCHR || !IsNullDevice(out))
            return fail("the device was replaced");
        break;
    case Target::LinkToFile:
    case Target::LinkToDevice:
    case Target::DanglingLink:
        if (KindOf(out) != S_IFLNK)
            return fail("the link was replaced");
        // The link's text is compared as it was created: relative for the two file links, an
        // absolute path for the device link.
        if (LinkText(out) != (target == Target::LinkToFile     ? QStringLiteral("file")
                              : target == Target::DanglingLink ? QStringLiteral("made")
                                                               : linkTarget))
            return fail("the link names something else");
        // A null device gives nothing back to compare, so its identity is checked in place of the
        // bytes.
        if (target == Target::LinkToDevice) {
            if (!IsNullDevice(linkTarget))
                return fail("the link's device was replaced");
        } else if (KindOf(linkTarget) != S_IFREG || ReadBytes(linkTarget) != bytes) {
            return fail("the link's file does not hold what was written");
        }
        // A target in the scene's own folder is listed too: a link to a file gives "out" and
        // "file". The system's /dev/null, used without root, lies outside and adds no name.
        if (linkTarget.startsWith(folderPath))
            expected << QFileInfo(linkTarget).fileName();
        break;
    case Target::Folder:
        if (KindOf(out) != S_IFDIR || !Entries(out).isEmpty())
            return fail("the folder changed");
        break;
    }
    // Entries returns sorted names, so "out", "file" must become "file", "out" before the lists
    // can be equal.
    expected.sort();
    if (Entries(folderPath) != expected)
        return ::testing::AssertionFailure()
               << "the folder holds " << Entries(folderPath).join(' ').toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace outputtargets
