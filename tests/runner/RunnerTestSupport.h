// The headless runner in-process: kv9run::Main with standard output and
// standard error captured, in a test suite that has the application object
// the runner needs.
#pragma once

#include <HeadlessRunner.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QStringList>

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

} // namespace runnertest
