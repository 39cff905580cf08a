// A program typed without a folder: the add-program dialog's check (also that of quelvar --add)
// and the start of its menu line follow one rule, the platform's: the file of that name in the
// current folder (the home folder, where the add-in runs), else the program of that name on PATH.
// One table drives both.

#include "platform/error.h"
#include "platform/shell.h"
#include "support/isolation.h"
#include "support/recorder.h"
#include "support/scopedvariable.h"
#include "windows/programchecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace quelvar;

namespace {

enum class Thing { Nothing, Program, PlainFile, Folder };
enum class Runs { Home, Path, Nothing };

struct BareNameCase
{
    const char *name;
    QString typed;
    Thing inHome;
    bool programOnPath;
    std::optional<QString> checkSays; // nothing: the entry may be saved
    Runs runs;
    int startError = 0; // when nothing runs
};

void PrintTo(const BareNameCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString kNoProgram = QStringLiteral("Program does not exist");

class BareProgramName : public testing::TestWithParam<BareNameCase>
{
protected:
    void SetUp() override
    {
        const BareNameCase &c = GetParam();
        homeFile = QDir(test::homeFolder()).filePath(c.typed);
        pathFile = QDir(bin).filePath(c.typed);
        ASSERT_TRUE(QDir().mkpath(bin));
        switch (c.inHome) {
        case Thing::Nothing:
            break;
        case Thing::Program:
            ASSERT_FALSE(test::copyRecorderTo(homeFile).isEmpty());
            break;
        case Thing::PlainFile: {
            QFile file(homeFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        case Thing::Folder:
            ASSERT_TRUE(QDir().mkpath(homeFile));
            break;
        }
        if (c.programOnPath) {
            ASSERT_FALSE(test::copyRecorderTo(pathFile).isEmpty());
        }
        ASSERT_TRUE(QDir::setCurrent(test::homeFolder()));
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    QString bin = QDir(test::scratchFolder()).filePath(QStringLiteral("bin"));
    QString homeFile;
    QString pathFile;
    QString previousFolder = QDir::currentPath();
    test::ScopedVariable path{"PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH")};
};

TEST_P(BareProgramName, TheCheckAcceptsWhatAStartFinds)
{
    EXPECT_EQ(windows::checkProgramInput(GetParam().typed, QStringLiteral("Caption")),
              GetParam().checkSays);
}

TEST_P(BareProgramName, TheStartRunsWhatTheCheckFound)
{
    const BareNameCase &c = GetParam();
    const QString record = test::armRecorder();
    try {
        platform::Shell(c.typed, platform::vbNormalFocus);
        ASSERT_NE(c.runs, Runs::Nothing) << "it started";
    } catch (const platform::Error &error) {
        EXPECT_EQ(c.runs, Runs::Nothing) << qPrintable(error.description());
        EXPECT_EQ(error.number(), c.startError) << qPrintable(error.description());
        EXPECT_TRUE(error.description().contains(u'"' + c.typed + u'"'))
            << qPrintable(error.description());
        return;
    }
    const std::optional<test::RecordedStart> started = test::waitForRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(QFileInfo(started->program).canonicalFilePath(),
              QFileInfo(c.runs == Runs::Home ? homeFile : pathFile).canonicalFilePath());
}

INSTANTIATE_TEST_SUITE_P(
    ,
    BareProgramName,
    testing::Values(
        BareNameCase{"InTheHomeFolder", "rel", Thing::Program, false, std::nullopt, Runs::Home},
        // The current folder comes first, as on the platform.
        BareNameCase{
            "InTheHomeFolderAndOnPath", "tool", Thing::Program, true, std::nullopt, Runs::Home},
        BareNameCase{"OnPathOnly", "onpath", Thing::Nothing, true, std::nullopt, Runs::Path},
        BareNameCase{"Nowhere", "gone", Thing::Nothing, false, kNoProgram, Runs::Nothing, 53},
        // The file there is what the check found: the start says it cannot run it.
        BareNameCase{"AFileThatMayNotRunInTheHomeFolder",
                     "notes",
                     Thing::PlainFile,
                     true,
                     std::nullopt,
                     Runs::Nothing,
                     70},
        // A folder is no program file: the one on PATH runs.
        BareNameCase{"AFolderInTheHomeFolderAndAProgramOnPath",
                     "tools",
                     Thing::Folder,
                     true,
                     std::nullopt,
                     Runs::Path},
        BareNameCase{"AFolderInTheHomeFolderOnly",
                     "stuff",
                     Thing::Folder,
                     false,
                     std::nullopt,
                     Runs::Nothing,
                     53},
        // The whole line names the file, so its space splits nothing.
        BareNameCase{"WithASpaceInTheHomeFolder",
                     "my tool",
                     Thing::Program,
                     false,
                     std::nullopt,
                     Runs::Home}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
