/*
 * Opens a path, checks that it leads to a regular file and reads a bounded part from its start.
 * The two platform branches differ in how they open and check, but both leave an open QFile and
 * the full size for the shared read at the end. Each failure returns early with ok still false and
 * a reason in problem.
 */
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv9asm {

namespace {

QString NotRegular(bool folder)
{
    return folder ? QStringLiteral("it is a folder")
                  : QStringLiteral("it is not a regular file (a FIFO, device or socket)");
}

} // namespace

RegularFileRead ReadRegularFile(const QString& path, qint64 limit)
{
    RegularFileRead read;
    QFile file;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists()) {
        read.problem = QStringLiteral("no such file");
        return read;
    }
    if (!info.isFile()) {
        read.problem = NotRegular(info.isDir());
        return read;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = file.errorString();
        return read;
    }
    read.size = file.size();
#else
    // Opened without blocking (a FIFO without a writer would wait for one), then the
    // type of what was opened is looked at, so nothing can swap the file in between.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read.problem = errno == ENOENT ? QStringLiteral("no such file") : qt_error_string(errno);
        return read;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // The message is made before close(), which may itself change errno.
        read.problem = qt_error_string(errno);
        ::close(fd);
        return read;
    }
    if (!S_ISREG(st.st_mode)) {
        read.problem = NotRegular(S_ISDIR(st.st_mode));
        ::close(fd);
        return read;
    }
    read.size = qint64(st.st_size);
    // From here on the QFile owns the descriptor and closes it when it goes out of scope. Until
    // this succeeds, each early return has to close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        read.problem = file.errorString();
        ::close(fd);
        return read;
    }
#endif
    // Size keeps the full length even when the read is cut: with a limit of 100 and a file of 250
    // bytes, data gets 100 bytes and size stays 250, which is how the caller notices.
    read.data = file.read(qMin(limit, read.size));
    if (read.data.size() < qMin(limit, read.size) && file.error() != QFileDevice::NoError) {
        read.problem = file.errorString();
        read.data.clear();
        return read;
    }
    read.ok = true;
    return read;
}

} // namespace kv9asm
