// The headless runner in-process: kv9run::Main with standard output and
// standard error captured, in a test suite that has the application object
// the runner needs.
#pragma once

#include <Assembler.h>
#include <HeadlessRunner.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace runnertest {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

class RunnerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "kv9run";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QCoreApplication>(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("kv9run"));
            QCoreApplication::setApplicationVersion(QStringLiteral("9.9.9"));
        }
    }
    // Before the statics of Qt go at exit.
    static void TearDownTestSuite() { app.reset(); }

    // kv9run with these arguments (the program name is put in front).
    static Outcome Run(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("kv9run"));
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        Outcome o;
        o.status = kv9run::Main(arguments, out, err);
        o.out = out.data();
        o.err = err.data();
        return o;
    }

    inline static std::unique_ptr<QCoreApplication> app;
};

// The same with a folder for the run's files, and small programs
// assembled into image files there.
class FileRunnerTest : public RunnerTest
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Path(const QString& name) const { return folder.filePath(name); }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    // Assembles the program into a new image file and returns its path;
    // *symbols gets its labels and constants.
    QString Image(const QByteArray& program, QMap<QString, qint64>* symbols = nullptr)
    {
        const kv9asm::AssemblyResult result = kv9asm::AssembleSource(QString::fromLatin1(program));
        EXPECT_TRUE(result.ok) << result.errors.join('\n').toStdString();
        if (symbols)
            *symbols = result.symbols;
        const QString path = Path(QStringLiteral("image%1.kxm").arg(++images));
        EXPECT_TRUE(Write(path, kv9asm::ImageBytes(result.words)));
        return path;
    }

    QTemporaryDir folder;
    int images = 0;
};

} // namespace runnertest
