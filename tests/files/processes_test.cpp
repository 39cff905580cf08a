// Processes that write one file at once: every call reports success and every write lands.

#include "filesfixture.h"

#include "support/hostsession.h"
#include "support/patience.h"

#include "automation/classregistry.h"
#include "files/profile.h"

#include <QProcess>

#include <memory>
#include <vector>

using namespace quelvar;
using namespace quelvar::test;

namespace {

struct ProcessRun
{
    QString program;
    QStringList arguments;
};

// Starts every run at once and waits for them all; each must end with status 0.
void runTogether(const std::vector<ProcessRun> &runs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const ProcessRun &run : runs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(run.program, run.arguments);
    }
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(kPatienceMs)) << "a writer did not finish";
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
}

} // namespace

// The Add-In Manager's OK racing a quelvar start, or two hosts: four writers of 200 keys each.
TEST(FileProcesses, ConcurrentHostIniWritersLoseNothing)
{
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 200;
    ASSERT_TRUE(writeBytes(hostIniPath(), "[Options]\nFontSize=10\n[Add-Ins32]\n"));
    std::vector<ProcessRun> runs;
    for (int w = 0; w < kWriters; ++w)
        runs.push_back({QStringLiteral(QUELVAR_PROFILE_WRITER),
                        {"VB.INI", "Add-Ins32", QStringLiteral("Writer%1.Key").arg(w), "200"}});
    runTogether(runs);

    char names[64 * 1024];
    const unsigned long size = files::GetPrivateProfileStringA(
        "Add-Ins32", nullptr, "", names, sizeof names, files::kHostIni);
    const QByteArrayList keys = QByteArray(names, qsizetype(size)).split('\0');
    EXPECT_EQ(keys.size() - 1, kWriters * kKeysEach); // each name ends in a code 0
    EXPECT_TRUE(fileBytes(hostIniPath()).startsWith("[Options]\nFontSize=10\n[Add-Ins32]\n"));
    EXPECT_EQ(folderEntries(windowsFolder()), QStringList{"VB.INI"});
}

// Every start of quelvar registers it: many at once, from builds in different places, all
// succeed, and the record left is whole and names one of them.
TEST(FileProcesses, ConcurrentRegistrationsAllSucceedAndLeaveAWholeRecord)
{
    constexpr int kCopies = 4;
    constexpr int kStartsEach = 4;
    QStringList copies;
    for (int c = 0; c < kCopies; ++c) {
        copies.append(scratchFolder() + QStringLiteral("/build%1/quelvar").arg(c));
        QDir().mkpath(QFileInfo(copies.last()).absolutePath());
        ASSERT_TRUE(QFile::copy(builtProgram(QStringLiteral("quelvar")), copies.last()));
        // Registering is the plugin's, which each build has beside its executable.
        ASSERT_TRUE(QFile::copy(builtProgram(QStringLiteral("quelvar-addin.so")),
                                QFileInfo(copies.last()).dir().filePath("quelvar-addin.so")));
    }
    std::vector<ProcessRun> runs;
    for (int s = 0; s < kStartsEach; ++s) {
        for (const QString &copy : std::as_const(copies))
            runs.push_back({copy, {QStringLiteral("--quiet")}});
    }
    runTogether(runs);

    const auto record = automation::findClass(QStringLiteral("Quelvar.QuelvarClass"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(copies.contains(record->executable)) << record->executable.toStdString();
    EXPECT_EQ(record->description, QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"));
    EXPECT_EQ(folderEntries(automation::classRegistryFolder()),
              QStringList{"Quelvar.QuelvarClass.ini"});
    EXPECT_EQ(fileBytes(hostIniPath()), "[Add-Ins32]\nQuelvar.QuelvarClass=0\n");
}
