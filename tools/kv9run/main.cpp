// kv9run: the KV-9 Ultra machine without a window.
#include "HeadlessRunner.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // ParseArguments builds the --version text from this name and version.
    QCoreApplication::setApplicationName(QStringLiteral("kv9run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KV9_VERSION));

    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const int status = kv9run::Main(QCoreApplication::arguments(), out, err);
    // Flushes the buffered output before the status is returned; stdout itself stays open, as
    // QFile did not open it.
    out.close();
    return status;
}
