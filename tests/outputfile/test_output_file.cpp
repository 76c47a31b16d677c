// The output writer: what it does with each kind of target, how it reports
// a failure at each step, and the temporary files of interrupted writes.
#include "OutputFile.h"
#include "OutputTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

namespace {

using outputfile::OutputFile;
using outputfile::Step;
using outputtargets::Entries;
using outputtargets::Scene;

const QByteArray kOld("old bytes\n");
const QByteArray kNew("the new bytes, longer than the old ones\n");

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Removes the fault hook at the end of a test, whatever happens.
struct HookGuard
{
    explicit HookGuard(outputfile::FaultHook hook) { outputfile::SetFaultHook(std::move(hook)); }
    ~HookGuard() { outputfile::SetFaultHook({}); }
};

TEST(OutputFile, EveryKindOfTargetIsWrittenOrRefusedAsItIs)
{
    outputtargets::ExpectEveryTarget(
        "a file", kNew,
        [](const QString& path) {
            QString error;
            const bool ok = outputfile::WriteFile(path, kNew, &error);
            EXPECT_EQ(ok, error.isEmpty()) << "a refusal says why, and only a refusal";
            return outputtargets::WriteOutcome{ok, error};
        },
        [](const QString&) { return QString(); });
}

TEST(OutputFile, RefusalsSayWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString loop = folder.filePath(QStringLiteral("loop"));
    ASSERT_EQ(::symlink("loop", QFile::encodeName(loop).constData()), 0);
    const QString fifo = folder.filePath(QStringLiteral("unread.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device that takes no bytes; as root a private one, never the machine's own (a fault
    // would replace it).
    const QString full = folder.filePath(QStringLiteral("full"));
    if (outputtargets::IsRoot())
        ASSERT_TRUE(outputtargets::MakeFullDevice(full));
    else
        ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(full).constData()), 0);
    const struct
    {
        QString path;
        bool failOnFifo;
        const char* reason;
    } cases[] = {
        {folder.path(), false, "it is a folder"},
        {QString(), false, "the name is empty"},
        {loop, false, "symbolic links"},
        {folder.filePath(QStringLiteral("no-folder/out")), false, "No such file"},
        {fifo, true, "no process reads the FIFO"},
        // A device that takes no bytes: the write's failure is reported.
        {full, false, "No space left on device"},
    };
    for (const auto& c : cases) {
        OutputFile out(c.path);
        out.SetFailOnFifoWithoutReader(c.failOnFifo);
        const bool ok = out.Open() && out.Write(kNew) && out.Commit();
        EXPECT_FALSE(ok) << c.reason;
        EXPECT_TRUE(out.Error().contains(QLatin1String(c.reason))) << out.Error().toStdString();
    }
    EXPECT_EQ(::access(QFile::encodeName(full).constData(), F_OK), 0);
}

// A failure at any step before the rename leaves the old file and no
// temporary file; after the rename the new file stands, and the failure of
// the folder's flush is still reported.
TEST(OutputFile, AFailureAtEachStepIsReportedAndKeepsTheOldFile)
{
    const struct
    {
        Step step;
        const char* says;
        bool replaced;
    } cases[] = {
        {Step::Open, "Input/output error", false},
        {Step::Write, "cannot write it: Input/output error", false},
        {Step::Flush, "cannot write it: Input/output error", false},
        {Step::Sync, "cannot flush it to the disk: Input/output error", false},
        {Step::Rename, "cannot replace it: Input/output error", false},
        {Step::SyncFolder, "cannot flush its folder to the disk: Input/output error", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("out"));
        ASSERT_TRUE(Put(path, kOld));
        HookGuard guard([&](Step step, const QString&) { return step == c.step ? EIO : 0; });
        QString error;
        EXPECT_FALSE(outputfile::WriteFile(path, kNew, &error)) << c.says;
        EXPECT_EQ(error, QLatin1String(c.says));
        EXPECT_EQ(Read(path), c.replaced ? kNew : kOld) << c.says;
        EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("out")}) << c.says;
    }
}

TEST(OutputFile, AStreamIsWrittenInPlaceNeverSynced)
{
    // The steps a stream goes through: no temporary file, no rename.
    QList<Step> steps;
    HookGuard guard([&](Step step, const QString&) {
        steps << step;
        return 0;
    });
    Scene fifo(outputtargets::Target::Fifo, kOld);
    ASSERT_FALSE(fifo.Path().isEmpty());
    OutputFile out(fifo.Path());
    ASSERT_TRUE(out.Open()) << out.Error().toStdString();
    EXPECT_EQ(out.WrittenAs(), outputfile::Kind::Stream);
    EXPECT_TRUE(out.Write(kNew));
    EXPECT_TRUE(out.Commit()) << out.Error().toStdString();
    EXPECT_EQ(steps, (QList<Step>{Step::Open, Step::Write, Step::Flush}));
    EXPECT_TRUE(fifo.Check(true, kNew));
}

TEST(OutputFile, TheNextWriteRemovesStrayTemporaryFilesOfItsTargetOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir dir(folder.path());
    const QString path = dir.filePath(QStringLiteral("memory.kv9m"));
    ASSERT_TRUE(Put(path, kOld));
    // What an interrupted replacement leaves (the name and six letters or
    // digits), and neighbours that only look alike.
    const QStringList strays = {QStringLiteral("memory.kv9m.Ab3dE9"),
                                QStringLiteral("memory.kv9m.000000")};
    const QStringList neighbours = {
        QStringLiteral("memory.kv9m.backup1"), QStringLiteral("memory.kv9m.tmp"),
        QStringLiteral("memory.kv9m.ab-de9"), QStringLiteral("other.kv9m.Ab3dE9"),
        QStringLiteral("memory.kv9m.Lnk123")};
    for (const QString& name : strays + neighbours.mid(0, 4))
        ASSERT_TRUE(Put(dir.filePath(name), "x"));
    // A link is never removed, nor what it leads to.
    ASSERT_EQ(::symlink("other.kv9m.Ab3dE9",
                        QFile::encodeName(dir.filePath(neighbours.last())).constData()),
              0);

    OutputFile plain(path);
    ASSERT_TRUE(plain.Open() && plain.Write(kNew) && plain.Commit());
    for (const QString& name : strays)
        EXPECT_TRUE(dir.exists(name)) << "removed without being asked: " << name.toStdString();

    OutputFile sweeping(path);
    sweeping.SetRemoveStrays(true);
    ASSERT_TRUE(sweeping.Open() && sweeping.Write(kOld) && sweeping.Commit());
    QStringList expected = neighbours;
    expected << QStringLiteral("memory.kv9m");
    expected.sort();
    EXPECT_EQ(Entries(folder.path()), expected);
    EXPECT_EQ(Read(path), kOld);
}

} // namespace
