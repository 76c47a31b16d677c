// The memory kept while the emulator is closed: the file format checked
// field by field, and the controller's restore at start-up and save at
// close on the real machine, with every kind of bad file.
#include "MachineTestSupport.h"

#include <CEmuCpu.h>
#include <KeyTable.h>
#include <OutputFile.h>
#include <OutputTargets.h>
#include <state/KeptMemory.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace machinetest;
using KeptMemory::Status;

QByteArray Pattern(int seed)
{
    QByteArray data(KeptMemory::kDataBytes, '\0');
    for (int k = 0; k < data.size(); ++k)
        data[k] = char((k * 7 + seed * 13 + (k >> 8)) & 0xFF);
    return data;
}

KeptMemory::ImageIdentity Identity(const char* image)
{
    return KeptMemory::ImageIdentity::Of(QByteArray(image));
}

TEST(KeptMemoryFile, RoundTripAndLayout)
{
    const KeptMemory::ImageIdentity image = Identity("an image");
    const QByteArray data = Pattern(1);
    const QByteArray bytes = KeptMemory::Serialize(image, data);
    ASSERT_EQ(bytes.size(), KeptMemory::kFileBytes);
    EXPECT_EQ(bytes.left(8), QByteArray("KV9M\r\n\x1a\n", 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 8), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 12), 8u);
    EXPECT_EQ(bytes.mid(16, 32), QCryptographicHash::hash("an image", QCryptographicHash::Sha256));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 48), 0x8800u);
    EXPECT_EQ(bytes.mid(52, 0x8800), data);
    EXPECT_EQ(bytes.right(32),
              QCryptographicHash::hash(bytes.left(52 + 0x8800), QCryptographicHash::Sha256));

    QByteArray read;
    const KeptMemory::Result result = KeptMemory::Parse(bytes, image, &read);
    EXPECT_TRUE(result.ok()) << result.reason.toStdString();
    EXPECT_TRUE(result.reason.isEmpty());
    EXPECT_EQ(read, data);

    // Nothing to write without an image or with a buffer of another size.
    EXPECT_TRUE(KeptMemory::Serialize(KeptMemory::ImageIdentity{}, data).isEmpty());
    EXPECT_TRUE(KeptMemory::Serialize(image, data.left(100)).isEmpty());
}

// Re-seals a changed file with a correct checksum, to reach the checks
// behind it.
QByteArray Resealed(QByteArray bytes)
{
    const int body = KeptMemory::kFileBytes - KeptMemory::kHashBytes;
    bytes.replace(body, KeptMemory::kHashBytes,
                  QCryptographicHash::hash(bytes.left(body), QCryptographicHash::Sha256));
    return bytes;
}

TEST(KeptMemoryFile, EveryBadFileIsRefusedWhole)
{
    const KeptMemory::ImageIdentity image = Identity("an image");
    const QByteArray good = KeptMemory::Serialize(image, Pattern(2));
    auto flipped = [&](int at) {
        QByteArray b = good;
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    auto withU32 = [&](int at, quint32 value) {
        QByteArray b = good;
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((value >> (8 * k)) & 0xFF);
        return b;
    };
    const QByteArray version2 = withU32(8, 2);
    const QByteArray otherSize = withU32(48, 0x8000);
    const struct
    {
        const char* what;
        QByteArray bytes;
        KeptMemory::ImageIdentity image;
        Status status;
    } cases[] = {
        {"empty", QByteArray(), image, Status::Empty},
        {"other magic", QByteArray("PK\x03\x04 a zip file"), image, Status::NotKeptMemory},
        {"text", QByteArray("hello\n"), image, Status::NotKeptMemory},
        {"magic only", good.left(8), image, Status::Truncated},
        {"half a version", good.left(10), image, Status::Truncated},
        {"header only", good.left(KeptMemory::kHeaderBytes), image, Status::Truncated},
        {"one byte short", good.left(good.size() - 1), image, Status::Truncated},
        {"one byte long", good + 'x', image, Status::Damaged},
        {"flipped magic", flipped(3), image, Status::NotKeptMemory},
        {"flipped version", flipped(8), image, Status::WrongVersion},
        {"version 2", Resealed(version2), image, Status::WrongVersion},
        {"flipped image size", flipped(12), image, Status::Damaged},
        {"flipped image hash", flipped(20), image, Status::Damaged},
        {"flipped data size", flipped(49), image, Status::Damaged},
        {"other data size", Resealed(otherSize), image, Status::Damaged},
        {"flipped data", flipped(52 + 0x1234), image, Status::Damaged},
        {"flipped last data byte", flipped(52 + 0x8800 - 1), image, Status::Damaged},
        {"flipped checksum", flipped(good.size() - 1), image, Status::Damaged},
        {"other image", good, Identity("another image"), Status::OtherImage},
        {"same hash, other size", good,
         [&] {
             KeptMemory::ImageIdentity id = image;
             id.size += 1;
             return id;
         }(),
         Status::OtherImage},
        {"no image now", good, KeptMemory::ImageIdentity{}, Status::OtherImage},
    };
    for (const auto& c : cases) {
        QByteArray data("untouched");
        const KeptMemory::Result result = KeptMemory::Parse(c.bytes, c.image, &data);
        EXPECT_EQ(int(result.status), int(c.status)) << c.what;
        EXPECT_FALSE(result.reason.isEmpty()) << c.what;
        EXPECT_EQ(data, QByteArray("untouched")) << c.what;
    }
}

TEST(KeptMemoryFile, LoadAndSaveOnDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const KeptMemory::ImageIdentity image = Identity("an image");
    const QString path = folder.filePath(QStringLiteral("deeper/still/memory.kv9m"));
    QByteArray data;
    EXPECT_EQ(int(KeptMemory::Load(path, image, &data).status), int(Status::Missing));
    QString error;
    ASSERT_TRUE(KeptMemory::Save(path, image, Pattern(3), &error)) << error.toStdString();
    EXPECT_TRUE(KeptMemory::Load(path, image, &data).ok());
    EXPECT_EQ(data, Pattern(3));
    // Saved again: replaced whole, no other file left beside it.
    ASSERT_TRUE(KeptMemory::Save(path, image, Pattern(4), &error)) << error.toStdString();
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("deeper/still"))).entryList(QDir::Files),
              QStringList{QStringLiteral("memory.kv9m")});
    EXPECT_TRUE(KeptMemory::Load(path, image, &data).ok());
    EXPECT_EQ(data, Pattern(4));

    EXPECT_EQ(int(KeptMemory::Load(folder.path(), image, &data).status), int(Status::NotAFile));
    // A folder where the file should go, and a file where a folder should.
    EXPECT_FALSE(KeptMemory::Save(folder.path(), image, Pattern(5), &error));
    EXPECT_FALSE(error.isEmpty());
    const QString blocked = folder.filePath(QStringLiteral("deeper/still/memory.kv9m/x"));
    EXPECT_FALSE(KeptMemory::Save(blocked, image, Pattern(5), &error));
    EXPECT_TRUE(KeptMemory::Load(path, image, &data).ok()) << "the old file stays";
    EXPECT_EQ(data, Pattern(4));
#ifdef Q_OS_UNIX
    // A pipe would block the start-up: refused before it is opened.
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(int(KeptMemory::Load(pipe, image, &data).status), int(Status::NotAFile));
#endif
}

TEST(KeptMemoryFile, TheDefaultFileIsInTheApplicationDataFolder)
{
    const QString path = KeptMemory::DefaultPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/memory.kv9m"))) << path.toStdString();
}

TEST(KeptMemoryFile, EveryImageButTheBuiltInOneHasAFileOfItsOwn)
{
    const KeptMemory::ImageIdentity builtIn = Identity("the firmware");
    EXPECT_EQ(KeptMemory::FileNameFor(builtIn, builtIn), QStringLiteral("memory.kv9m"));
    const KeptMemory::ImageIdentity other = Identity("another program");
    const QString hex = QString::fromLatin1(
        QCryptographicHash::hash("another program", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(KeptMemory::FileNameFor(other, builtIn),
              QStringLiteral("memory-%1.kv9m").arg(hex.left(16)));
    // The same bytes are the same image, whatever file they came from.
    EXPECT_EQ(KeptMemory::FileNameFor(Identity("the firmware"), builtIn),
              QStringLiteral("memory.kv9m"));
}

// The save on every kind of target: the target's kind unchanged, the file
// written where the name leads (a FIFO's reader gets it).
TEST(KeptMemorySave, EveryKindOfTargetIsWrittenOrRefusedAsItIs)
{
    const KeptMemory::ImageIdentity image = Identity("an image");
    outputtargets::ExpectEveryTarget(
        "the kept memory", KeptMemory::Serialize(image, Pattern(2)),
        [&](const QString& path) {
            QString error;
            const bool saved = KeptMemory::Save(path, image, Pattern(2), &error);
            return outputtargets::WriteOutcome{saved, error};
        },
        [](const QString&) { return QString(); }, KeptMemory::Serialize(image, Pattern(1)));
}

// A name that leads to a file of the user's (a link, or a file put there)
// never replaces it, and a FIFO that nobody reads never holds up the close.
TEST(KeptMemorySave, NothingOfTheUsersIsReplacedAndNothingWaits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const KeptMemory::ImageIdentity image = Identity("an image");
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFile(notes, "my notes\n"));
    const QString link = folder.filePath(QStringLiteral("memory.kv9m"));
    ASSERT_EQ(::symlink("notes.txt", QFile::encodeName(link).constData()), 0);
    const QString plain = folder.filePath(QStringLiteral("plain.kv9m"));
    ASSERT_TRUE(WriteFile(plain, "a file of the user's\n"));
    const QString fifo = folder.filePath(QStringLiteral("unread.kv9m"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        QString path;
        const char* said;
    } cases[] = {
        {link, "it is not a kept-memory file"},
        {plain, "it is not a kept-memory file"},
        {fifo, "no process reads the FIFO"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(KeptMemory::Save(c.path, image, Pattern(2), &error)) << c.said;
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << error.toStdString();
    }
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("my notes\n"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), notes);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"memory.kv9m", "notes.txt", "plain.kv9m", "unread.kv9m"}));
}

// The save killed at each of its steps (the process ends there, nothing is
// cleaned up): the file is the old one or the new one, whole, and the next
// save leaves nothing but the file, also when a kill between the link of
// the new file and its rename left it beside under a temporary name.
TEST(KeptMemorySave, AKillAtAnyStepLeavesAWholeFileAndTheNextSaveTidiesUp)
{
    const KeptMemory::ImageIdentity image = Identity("an image");
    const struct
    {
        outputfile::Step step;
        const char* name;
        bool replaced;
    } cases[] = {
        {outputfile::Step::Open, "open", false},
        {outputfile::Step::Write, "write", false},
        {outputfile::Step::Flush, "flush", false},
        {outputfile::Step::Sync, "sync", false},
        {outputfile::Step::Rename, "rename", false},
        {outputfile::Step::SyncFolder, "folder sync", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("memory.kv9m"));
        QString error;
        ASSERT_TRUE(KeptMemory::Save(path, image, Pattern(1), &error)) << error.toStdString();

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            outputfile::SetFaultHook([&](outputfile::Step step, const QString&) {
                if (step == c.step)
                    ::_exit(0);
                return 0;
            });
            QString ignored;
            KeptMemory::Save(path, image, Pattern(2), &ignored);
            ::_exit(1); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;

        QByteArray data;
        EXPECT_TRUE(KeptMemory::Load(path, image, &data).ok()) << c.name;
        EXPECT_EQ(data, Pattern(c.replaced ? 2 : 1)) << c.name;
        // What the replacement leaves when it is killed between its link and its rename.
        ASSERT_TRUE(WriteFile(folder.filePath(QStringLiteral("memory.kv9m.Q7x2Lm")),
                              KeptMemory::Serialize(image, Pattern(2))));
        ASSERT_TRUE(KeptMemory::Save(path, image, Pattern(3), &error)) << error.toStdString();
        EXPECT_EQ(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("memory.kv9m")})
            << c.name;
        EXPECT_TRUE(KeptMemory::Load(path, image, &data).ok()) << c.name;
        EXPECT_EQ(data, Pattern(3)) << c.name;
    }
}

// kStartCounter: the count of starts in common RAM tells a warm start.
const char* const kStarts = kStartCounter;

class KeptMemoryRun : public MachineTest
{
protected:
    void TearDown() override
    {
        emu.reset();
        MachineTest::TearDown();
    }
    void Start(const QString& image, bool fresh = false)
    {
        EmuStartOptions options;
        options.imagePath = image;
        options.memoryPath = memory;
        options.fresh = fresh;
        emu = std::make_unique<CEmuCpu>(options);
    }
    int32_t Reg(int32_t r) { return emu->Machine()->Cpu().Registers().GetRegister(r); }
    bool Reports(int32_t starts)
    {
        return WaitFor([&] { return Reg(Reg::FSR0) == starts; });
    }
    // The start-up's lines about the kept memory.
    static QStringList MemoryLines(const QStringList& lines)
    {
        return lines.filter(QStringLiteral("kept memory"));
    }
    int32_t BankCell(int32_t bank, int32_t offset)
    {
        int32_t cell = 0;
        emu->Machine()->ReadDataRam(&cell, bank, offset, 1);
        return cell;
    }
    // Stops the loop and marks a banked cell, as the firmware might.
    void Mark(int32_t bank, int32_t offset, int32_t value)
    {
        emu->Machine()->Stop();
        ASSERT_TRUE(emu->Machine()->WaitForLoopEnd());
        emu->Machine()->WriteDataRam(&value, bank, offset, 1);
    }

    QString memory = folder.filePath(QStringLiteral("app/memory.kv9m"));
    std::unique_ptr<CEmuCpu> emu;
};

TEST_F(KeptMemoryRun, MemorySurvivesClosingAndStartsWarm)
{
    const QString image = WriteImage(kStarts);
    LogCapture log;
    Start(image);
    ASSERT_TRUE(Reports(1));
    QStringList lines = log.Take();
    EXPECT_EQ(MemoryLines(lines).size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(MemoryLines(lines).value(0).contains("no such file"));
    // The start-up sequence keeps its lines, the memory's before "run1".
    lines.removeAll(MemoryLines(lines).value(0));
    EXPECT_EQ(lines.mid(1),
              QStringList({"1", "run1", "run2", "Run Test", "run3", "run4", "LoadImage"}));
    Mark(63, 127, 0xA5);
    emu.reset();
    EXPECT_TRUE(QFile::exists(memory));

    Start(image);
    EXPECT_TRUE(Reports(2));
    EXPECT_EQ(BankCell(63, 127), 0xA5);
    lines = log.Take();
    EXPECT_EQ(MemoryLines(lines).size(), 1);
    EXPECT_TRUE(MemoryLines(lines).value(0).contains("restored")) << lines.join('\n').toStdString();
    emu.reset();

    Start(image);
    EXPECT_TRUE(Reports(3));
    emu.reset();

    // --fresh starts cold and its memory is the one kept from then on.
    log.Take();
    Start(image, true);
    EXPECT_TRUE(Reports(1));
    EXPECT_EQ(BankCell(63, 127), 0);
    EXPECT_EQ(MemoryLines(log.Take()).size(), 1);
    emu.reset();
    Start(image);
    EXPECT_TRUE(Reports(2));
}

TEST_F(KeptMemoryRun, EveryBadFileIsOneLineAndAColdStart)
{
    const QString image = WriteImage(kStarts);
    Start(image);
    ASSERT_TRUE(Reports(1));
    Mark(0, 0, 0x77);
    emu.reset();
    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    ASSERT_EQ(good.size(), KeptMemory::kFileBytes);

    QByteArray flipped = good;
    flipped[100] = char(flipped[100] ^ 0x40);
    QByteArray version = good;
    version[8] = 9;
    const struct
    {
        const char* what;
        QByteArray bytes; // empty with `folder`: a folder in place of the file
        bool folder;
        const char* said;
    } cases[] = {
        {"missing", QByteArray(), false, "no such file"},
        {"empty", QByteArray(""), false, "empty"},
        {"truncated", good.left(good.size() / 2), false, "truncated"},
        {"flipped byte", flipped, false, "damaged"},
        {"wrong version", version, false, "version"},
        {"folder", QByteArray(), true, "folder"},
    };
    for (const auto& c : cases) {
        QFile::remove(memory);
        QDir(memory).removeRecursively();
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(memory));
        } else if (!c.bytes.isNull()) {
            ASSERT_TRUE(WriteFile(memory, c.bytes));
        }
        LogCapture log;
        Start(image);
        EXPECT_TRUE(Reports(1)) << c.what;
        EXPECT_EQ(BankCell(0, 0), 0) << c.what;
        const QStringList lines = MemoryLines(log.Take());
        ASSERT_EQ(lines.size(), 1) << c.what;
        EXPECT_TRUE(lines[0].contains(c.said)) << c.what << ": " << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(memory)) << lines[0].toStdString();
        emu.reset();
    }

    // Another image: not restored, and its own memory kept from then on.
    QDir(memory).removeRecursively();
    ASSERT_TRUE(WriteFile(memory, good));
    const QString other = WriteImage("    LJMP main\n"
                                     ".org 0x20\n"
                                     "main: INC 0x40\n"
                                     "    MOV A,0x40\n"
                                     "    MOV FSR0,A\n"
                                     "    NOP\n"
                                     "loop: JMP loop\n",
                                     QStringLiteral("other.kxm"));
    {
        LogCapture log;
        Start(other);
        EXPECT_TRUE(Reports(1));
        const QStringList lines = MemoryLines(log.Take());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains("another program image")) << lines[0].toStdString();
        emu.reset();
    }
    Start(image);
    EXPECT_TRUE(Reports(1)) << "the other image's memory replaced this one's";
}

// Nothing is saved for an image that never loaded, and a failed save leaves
// the old file.
TEST_F(KeptMemoryRun, ANoImageRunKeepsTheOldFile)
{
    const QString image = WriteImage(kStarts);
    Start(image);
    ASSERT_TRUE(Reports(1));
    emu.reset();
    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    LogCapture log;
    Start(folder.filePath(QStringLiteral("missing.kxm")));
    emu.reset();
    EXPECT_EQ(MemoryLines(log.Take()).filter("not saved").size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();

    Start(image);
    EXPECT_TRUE(Reports(2));
}

// A save that fails at close (the disk reports an error when the file is
// flushed to it) is one diagnostic line, and the memory saved before stays.
TEST_F(KeptMemoryRun, AFailedFlushAtCloseIsReportedAndKeepsTheOldMemory)
{
    const QString image = WriteImage(kStarts);
    Start(image);
    ASSERT_TRUE(Reports(1));
    emu.reset();
    Start(image);
    ASSERT_TRUE(Reports(2));
    LogCapture log;
    outputfile::SetFaultHook([](outputfile::Step step, const QString&) {
        return step == outputfile::Step::Sync ? EIO : 0;
    });
    emu.reset();
    outputfile::SetFaultHook({});
    const QStringList lines = MemoryLines(log.Take());
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("kept memory not saved to \"%1\": cannot flush it to the disk: "
                       "Input/output error")
            .arg(memory)))
        << lines[0].toStdString();
    Start(image);
    EXPECT_TRUE(Reports(2)) << "the memory of the first run was not kept";
}

// Two images, each with its memory in its own file of the same folder, as
// the window names them: a run of the other image leaves the calculator's
// file byte for byte as it was, and each starts warm with its own memory.
TEST_F(KeptMemoryRun, AnotherImageKeepsItsMemoryBesideTheCalculators)
{
    const QString calculator = WriteImage(kStarts);
    const QString other = WriteImage("    LJMP main\n"
                                     ".org 0x20\n"
                                     "main: INC 0x41\n"
                                     "    MOV A,0x41\n"
                                     "    MOV FSR0,A\n"
                                     "    NOP\n"
                                     "loop: JMP loop\n",
                                     QStringLiteral("other.kxm"));
    auto identity = [](const QString& path) {
        QFile file(path);
        return KeptMemory::ImageIdentity::Of(file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                            : QByteArray());
    };
    const KeptMemory::ImageIdentity builtIn = identity(calculator);
    const QString appFolder = QFileInfo(memory).absolutePath();
    auto memoryOf = [&](const QString& image) {
        return QDir(appFolder).filePath(KeptMemory::FileNameFor(identity(image), builtIn));
    };
    ASSERT_EQ(memoryOf(calculator), memory);
    const QString otherMemory = memoryOf(other);
    ASSERT_NE(otherMemory, memory);

    Start(calculator);
    ASSERT_TRUE(Reports(1));
    Mark(5, 5, 0x5A);
    emu.reset();
    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray calculatorsFile = file.readAll();
    file.close();

    for (int run = 1; run <= 2; ++run) {
        memory = otherMemory;
        Start(other);
        EXPECT_TRUE(Reports(run)) << "the other image's own memory, run " << run;
        emu.reset();
        memory = memoryOf(calculator);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), calculatorsFile) << "run " << run << " of the other image";
        file.close();
    }
    EXPECT_EQ(
        QDir(appFolder).entryList(QDir::Files, QDir::Name).join(' ').toStdString(),
        QStringLiteral("%1 memory.kv9m").arg(QFileInfo(otherMemory).fileName()).toStdString());
    Start(calculator);
    EXPECT_TRUE(Reports(2));
    EXPECT_EQ(BankCell(5, 5), 0x5A);
}

TEST_F(KeptMemoryRun, ResetMemoryStartsCold)
{
    const QString image = WriteImage(kStarts);
    Start(image);
    ASSERT_TRUE(Reports(1));
    emu.reset();
    Start(image);
    ASSERT_TRUE(Reports(2));
    Mark(10, 3, 0x42);
    emu->Machine()->Run();
    emu->ResetMemory();
    EXPECT_TRUE(Reports(1));
    EXPECT_EQ(BankCell(10, 3), 0);
    EXPECT_TRUE(emu->ResultText().isEmpty()) << "not the calculator";
    emu.reset();
    Start(image);
    EXPECT_TRUE(Reports(2));
}

// Reading Ans holds the worker loop between two passes and lets it go on:
// many reads while the built-in firmware runs, and it runs on.
TEST_F(MachineTest, ResultTextReadsWhileTheFirmwareRuns)
{
    CEmuCpu emu;
    ASSERT_TRUE(WaitFor([&] { return emu.ResultText() == QStringLiteral("0"); }))
        << "the firmware's cold start writes its signature and Ans 0";
    const int64_t passes = emu.Machine()->LoopPasses();
    for (int k = 0; k < 200; ++k) {
        ASSERT_EQ(emu.ResultText(), QStringLiteral("0")) << k;
        ASSERT_FALSE(CIce::IsLoopFinished()) << k;
    }
    // Resting, the firmware runs no passes; a held key wakes it, and the
    // loop runs its scan.
    ASSERT_TRUE(emu.PressKey(keys::kDigit1));
    EXPECT_TRUE(WaitFor([&] { return emu.Machine()->LoopPasses() > passes + 100; }));
    emu.ReleaseKey(keys::kDigit1);
}

} // namespace
