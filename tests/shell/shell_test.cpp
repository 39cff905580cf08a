// Starting a program: how it is found, what it gets, and the errors that name it.

#include "shellfixture.h"

#include "support/patience.h"
#include "support/qtprinters.h"

#include "platform/error.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {
// Counts how many of descriptors 0 to 2 this process has open. F_GETFD gives -1 on a closed one,
// so a test run started without standard input yields 2 here, and the child is measured against
// that and not against a fixed 3.
int standardDescriptorsOpen()
{
    int open = 0;
    for (int fd = 0; fd < 3; ++fd)
        open += fcntl(fd, F_GETFD) != -1;
    return open;
}
} // namespace

TEST_F(ShellTest, ChildStartsDetachedInHomeWithNothingOfOursAndIsReaped)
{
    const QString record = armRecorder();

    // The line is the bare path, with spaces and without quotes. It has to be taken whole as the
    // program, which the empty argument list below confirms.
    const qint64 pid = platform::Shell(recorder, platform::vbNormalFocus);

    // The checks below need a real process id: getsid(0) would ask about the test itself.
    ASSERT_GT(pid, 0);
    // Not yet collected: the event loop has not run since the start.
    EXPECT_EQ(getsid(pid_t(pid)), pid_t(pid)) << "not in a session of its own";
    const auto started = waitForRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->program, recorder);
    EXPECT_TRUE(started->arguments.isEmpty()) << started->arguments.join(u'|').toStdString();
    EXPECT_EQ(started->workingFolder, homeFolder());
    // The recorder counts every descriptor it has: it must hold only those of 0, 1 and 2 we had.
    EXPECT_EQ(started->openDescriptors, standardDescriptorsOpen());
    EXPECT_FALSE(started->addinAddressSeen);
    // qWaitFor() runs the event loop while it polls, and the child is collected from there; a
    // plain sleep would keep the zombie.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid_t(pid)); }, test::kPatienceMs))
        << "a zombie stayed";
}

TEST_F(ShellTest, ProgramIsFoundAsTheLineNamesIt)
{
    // A bare name comes from PATH; a relative path from our current folder, although the child
    // starts elsewhere.
    const QString bin = QDir(scratchFolder()).filePath(QStringLiteral("bin"));
    ASSERT_FALSE(copyRecorderTo(bin + "/quelvar-rec-on-path").isEmpty());
    const QByteArray previousPath = qgetenv("PATH");
    // The new folder goes in front, so the copy is found first and the rest of the search path
    // stays usable.
    qputenv("PATH", QFile::encodeName(bin) + ':' + previousPath);
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(scratchFolder());

    // No shell may see the line: in the third case the operators and substitutions arrive as
    // twelve plain arguments. Quotes only group words, as in "two words". The last path has spaces
    // but no quotes: "./My" and "./My Tools/rec" name nothing, "./My Tools/rec order" is the
    // recorder, so only "b" is left as an argument.
    const struct
    {
        QString line;
        QString program;
        QStringList arguments;
    } cases[] = {
        {recorder, recorder, {}},
        {'"' + recorder + "\" one \"two words\"", recorder, {"one", "two words"}},
        {recorder + " ; echo hi | cat $(touch X) `touch Y` > out &",
         recorder,
         {";", "echo", "hi", "|", "cat", "$(touch", "X)", "`touch", "Y`", ">", "out", "&"}},
        {"quelvar-rec-on-path a", bin + "/quelvar-rec-on-path", {"a"}},
        {"./My Tools/rec order b", recorder, {"b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QString record = armRecorder();
        platform::Shell(c.line, platform::vbNormalFocus);
        const auto started = waitForRecord(record);
        ASSERT_TRUE(started);
        // Canonical paths make "./My Tools/rec order" and the absolute path of the same file
        // compare equal.
        EXPECT_EQ(QFileInfo(started->program).canonicalFilePath(),
                  QFileInfo(c.program).canonicalFilePath());
        EXPECT_EQ(started->arguments, c.arguments);
    }
    // A shell would have made these files through touch and the redirection. Both the child's
    // folder and ours are searched, as either could have received them.
    for (const char *name : {"X", "Y", "out"}) {
        EXPECT_FALSE(QFileInfo::exists(QDir(homeFolder()).filePath(name))) << name;
        EXPECT_FALSE(QFileInfo::exists(name)) << name;
    }
    QDir::setCurrent(previousFolder);
    qputenv("PATH", previousPath);
}

TEST_F(ShellTest, ProgramThatCannotStartRaisesAnErrorNamingIt)
{
    const QString d = scratchFolder();
    QFile notes(d + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a program\n");
    notes.close();
    // Executable by its permissions, but in no format the kernel runs. The start has to report
    // ENOEXEC and not hand the file to a shell, as execvp() does after that failure.
    QFile junk(d + "/junk tool");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x01\x02 no interpreter line; a shell would run this\n");
    junk.close();
    junk.setPermissions(junk.permissions() | QFile::ExeOwner);
    // A folder usually has its execute bits set too, so a test of permissions alone would take it
    // for a program. The link checks that this is also noticed through a symbolic link.
    ASSERT_TRUE(QDir(d).mkdir("tools"));
    ASSERT_TRUE(QFile::link(d + "/tools", d + "/tools-link"));

    // The command line is added to the text only where it says more than the program's name. When
    // no part of an unquoted line names a file, the error names the text up to the first space:
    // "/Old Tools/gone --x" is reported as "/Old". A path that goes on below a plain file,
    // "notes.txt/x", counts as not found.
    const struct
    {
        QString line;
        int number;
        QString description;
    } cases[] = {
        {d + "/gone/tool", 53, "File not found: \"" + d + "/gone/tool\""},
        {d + "/gone/tool a",
         53,
         "File not found: \"" + d + "/gone/tool\" (command line: " + d + "/gone/tool a)"},
        {d + "/Old Tools/gone --x",
         53,
         "File not found: \"" + d + "/Old\" (command line: " + d + "/Old Tools/gone --x)"},
        {"quelvar-no-such-program x",
         53,
         "File not found: \"quelvar-no-such-program\" (command line: quelvar-no-such-program x)"},
        {d, 53, "\"" + d + "\" is a folder, not a program"},
        {d + "/tools -x",
         53,
         "\"" + d + "/tools\" is a folder, not a program (command line: " + d + "/tools -x)"},
        {d + "/tools-link", 53, "\"" + d + "/tools-link\" is a folder, not a program"},
        {"/dev/null", 53, "\"/dev/null\" is not a program"},
        {d + "/notes.txt", 70, "\"" + d + "/notes.txt\" is not executable"},
        {d + "/notes.txt --x",
         70,
         "\"" + d + "/notes.txt\" is not executable (command line: " + d + "/notes.txt --x)"},
        {d + "/notes.txt/x", 53, "File not found: \"" + d + "/notes.txt/x\""},
        {d + "/junk tool",
         5,
         QString::fromLocal8Bit(std::strerror(ENOEXEC)) + ": \"" + d + "/junk tool\""},
        {"  ", 5, "Invalid procedure call"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Only platform::Error is caught, so an exception of another type fails the test and
        // cannot pass for the expected one.
        try {
            platform::Shell(c.line, platform::vbNormalFocus);
            ADD_FAILURE() << "started";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), c.number);
            EXPECT_EQ(error.description(), c.description);
        }
    }
}

// A program whose loader is missing is there all the same: only the start learns that it cannot
// run, and it says so with the system's words, not that the program is not found.
TEST_F(ShellTest, ProgramWhoseLoaderIsMissingIsThereButCannotRun)
{
    const QString program = copyRecorderTo(scratchFolder() + "/no-loader");
    ASSERT_FALSE(program.isEmpty());
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The loader's path in the program's header, renamed to one that is nowhere.
    const qsizetype loader = bytes.indexOf("/ld-linux");
    if (loader < 0)
        GTEST_SKIP() << "no ld-linux loader named in the test's programs";
    bytes[loader + 1] = 'X';
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    try {
        platform::Shell(program, platform::vbNormalFocus);
        ADD_FAILURE() << "started";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), 5);
        EXPECT_EQ(error.description(),
                  QString::fromLocal8Bit(std::strerror(ENOENT)) + ": \"" + program + "\"");
    }
}
