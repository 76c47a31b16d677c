// The machine state file that the controller writes (the window's "Save
// state..."), on every kind of target: written where the path leads, the
// target's kind unchanged.
#include "MachineTestSupport.h"

#include <CEmuCpu.h>
#include <OutputTargets.h>

#include <QFile>

namespace {

using namespace machinetest;

TEST_F(MachineTest, StateFilesAreWrittenWhereTheirPathLeads)
{
    // A caller-driven machine runs no pass between two saves, so every save has the same bytes.
    CEmuCpu emu(WriteImage(kStartCounter), true);
    ASSERT_NE(emu.Machine(), nullptr);
    const QString reference = folder.filePath(QStringLiteral("reference.kv9s"));
    QString error;
    ASSERT_TRUE(emu.SaveState(reference, &error)) << error.toStdString();
    QFile file(reference);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    outputtargets::ExpectEveryTarget(
        "a state file", file.readAll(),
        [&](const QString& path) {
            QString why;
            const bool saved = emu.SaveState(path, &why);
            return outputtargets::WriteOutcome{saved, why};
        },
        [](const QString& path) { return path; });
}

} // namespace
