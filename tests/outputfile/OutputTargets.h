// The kinds of thing an output path may name, made in a temporary folder,
// and what must hold after a program wrote to it: every program of the
// project runs its outputs through this table.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace outputtargets {

enum class Target {
    NewFile,        // nothing there yet
    ExistingFile,   // a regular file with old bytes
    ReadOnlyFolder, // an existing file in a folder that cannot be written
    Fifo,           // a FIFO with a reader
    CharDevice,     // a private null device (made with mknod: as root only)
    LinkToFile,     // a symbolic link to a regular file with old bytes
    LinkToDevice,   // a symbolic link to a null device
    DanglingLink,   // a symbolic link to a file that does not exist yet
    Folder,         // a folder
};

// Every target, in the table's order, with its name for the messages.
struct TargetRow
{
    Target target;
    const char* name;
    bool written; // true: the output is written; false: refused, nothing written
};
extern const TargetRow kTargets[9];

// One target made in a folder of its own. The old bytes are what an
// existing file (or a link's file) holds before the program runs.
class Scene
{
public:
    Scene(Target target, const QByteArray& oldBytes);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Empty when the target cannot be made here (why: SkipReason()).
    const QString& Path() const { return path; }
    const QString& SkipReason() const { return skip; }
    const QString& FolderPath() const { return folderPath; }

    // Afterwards: the program said it succeeded (or failed), and wrote
    // `bytes` when it succeeded. Checks the path's kind is what it was, the
    // bytes are where the path leads (the FIFO's reader got them), a refusal
    // or a failure changed nothing, and no temporary file is left beside.
    ::testing::AssertionResult Check(bool succeeded, const QByteArray& bytes);

    // What the FIFO's reader has got so far (stops the reader).
    QByteArray ReaderGot();

private:
    void StartReader();
    void StopReader();

    Target target;
    QByteArray oldBytes;
    QTemporaryDir folder;
    QString folderPath;
    QString path;
    QString linkTarget; // the file or device a link names
    QString skip;
    bool immutable = false; // the read-only folder is immutable (root)
    int readerFd = -1;
    std::atomic<bool> stopReader{false};
    std::thread reader;
    QByteArray got;
};

// What a program said after it wrote to a path.
struct WriteOutcome
{
    bool succeeded = false;
    QString message; // what it said (its standard error, its error text)
};

// Runs `write` on each target of the table (those that cannot be made here
// are skipped, with a line saying why) and checks each scene with the bytes
// the program must write; a refusal's message must contain what `named`
// makes of the path. `what` names the output in the failures; an existing
// file (or a link's file) holds `oldBytes` before.
void ExpectEveryTarget(const std::string& what, const QByteArray& expected,
                       const std::function<WriteOutcome(const QString& path)>& write,
                       const std::function<QString(const QString& path)>& named,
                       const QByteArray& oldBytes = "old bytes of an earlier output\n");

// True when the process may make devices (root).
bool IsRoot();
// A private device at `path` that refuses every byte with ENOSPC, as /dev/full does (root).
bool MakeFullDevice(const QString& path);

// The names in a folder (without "." and "..").
QStringList Entries(const QString& folder);

} // namespace outputtargets
