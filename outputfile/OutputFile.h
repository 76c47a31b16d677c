// Writing an output file so that nothing is lost and nothing is destroyed,
// the one way every program of the project writes its outputs (images,
// listings, symbol tables, machine states, pictures, traces, screenshots,
// the kept memory).
//
// What the path names decides how it is written:
//
// - nothing, or a regular file: written atomically. The bytes go to a
//   temporary file in the same folder, are flushed to the disk (fdatasync)
//   and then renamed over the path, and the folder is flushed; an old file
//   stays as it was until the rename, and every failure removes the
//   temporary file.
// - a FIFO or a character device (a terminal, /dev/null): opened as it is
//   and written in place, never replaced. A FIFO waits for its reader.
// - a symbolic link: followed to what it names, which is written by these
//   same rules; the link itself is never replaced. A dangling link creates
//   its target.
// - a folder, a socket, a block device or anything else: refused before
//   anything is written.
//
// A failed write, flush or rename is reported (Error() says what failed and
// why, without the path: the caller names it) and leaves the old file as it
// was. QtCore only, so that the tools and the machine can both use it.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QIODevice;
class QSaveFile;

namespace outputfile {

// How an opened output is written.
enum class Kind {
    None,    // not opened
    Replace, // a regular file (or a new one), replaced atomically
    Stream,  // a FIFO or a character device, written in place
};

// The steps of a write, in their order (the fault-injection seam below
// names them).
enum class Step {
    Open,       // look at the path, create the temporary file or open the stream
    Write,      // one Write call's bytes
    Flush,      // the buffered bytes to the file
    Sync,       // the temporary file's data to the disk
    Rename,     // the temporary file over the target
    SyncFolder, // the folder's new entry to the disk
};

class OutputFile
{
public:
    explicit OutputFile(const QString& path);
    // Removes the temporary file unless the output was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Before Open: also remove the temporary files that an interrupted
    // write of this same target left beside it ("NAME.XXXXXX", six letters
    // or digits). Only for files in a folder of the program's own.
    void SetRemoveStrays(bool remove) { removeStrays = remove; }
    // Before Open: a FIFO that no process reads is an error instead of a
    // wait (for writes that must not block, such as on closing a window).
    void SetFailOnFifoWithoutReader(bool fail) { fifoMustHaveReader = fail; }

    // Looks at what the path names and opens it for writing; false (with
    // Error()) when it cannot be written, and then nothing was written.
    bool Open();
    // The opened file for writers that stream (a trace, a picture encoder);
    // null before Open.
    QIODevice* Device() const;
    bool Write(const QByteArray& bytes);
    // Flushes what was written: to the disk for a file that is replaced, to
    // the stream otherwise. Commit does it too; a caller that writes several
    // outputs as one calls it on all before committing any.
    bool Flush();
    // Flushes and then, for a file that is replaced, renames the temporary
    // file over the target. Every failure removes the temporary file.
    bool Commit();
    // Drops what was written to a file that is replaced (a stream keeps
    // what it was given).
    void Cancel();

    const QString& Path() const { return path; }
    Kind WrittenAs() const { return kind; }
    // What failed and why, e.g. "it is a folder", "cannot flush it to the
    // disk: Input/output error"; empty while nothing failed.
    const QString& Error() const { return error; }

private:
    bool Fail(const QString& what);
    bool Injected(Step step, const QString& what);
    bool OpenReplaced(const QString& target);
    bool OpenStream(const QString& target);
    void RemoveStrays(const QString& target) const;

    QString path;
    QString target; // what is written: the path, or where its links lead
    Kind kind = Kind::None;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QFile> stream;
    QString error;
    bool flushed = false;
    bool done = false;
    bool removeStrays = false;
    bool fifoMustHaveReader = false;
};

// The whole of an output at once: Open, Write, Commit. On failure *error
// (when given) says why, as OutputFile::Error does.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error);

// The seam for fault injection, for tests: the hook is called before every
// step of every write in the process; a non-zero errno value makes that step
// fail with it, as if the system call had. An empty hook removes it.
using FaultHook = std::function<int(Step step, const QString& target)>;
void SetFaultHook(FaultHook hook);

} // namespace outputfile
