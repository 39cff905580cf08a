// How a command line names its program and arguments.

#include "support/isolation.h"
#include "support/qtprinters.h"

#include "platform/commandline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

struct Case
{
    const char *line;
    const char *program;
    QStringList arguments;
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(ShellParse, CommandLines)
{
    // {d} is a folder holding "My Tools/run", "My Tools/run me", "My Tools/end " and, as the
    // current folder, a file "run me" too.
    const QString d = scratchFolder();
    touch(d + "/My Tools/run");
    touch(d + "/My Tools/run me");
    touch(d + "/My Tools/end ");
    touch(d + "/run me");
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(d);

    const Case cases[] = {
        // The program.
        {"{d}/My Tools/run me", "{d}/My Tools/run me", {}},
        {" \t{d}/My Tools/run me  ", "{d}/My Tools/run me", {}},
        {"{d}/My Tools/end ", "{d}/My Tools/end ", {}}, // a name may end in a blank
        {"{d}/My Tools/run me now", "{d}/My Tools/run", {"me", "now"}},
        {"{d}/My Tools/run  me", "{d}/My Tools/run", {"me"}},
        {"\"{d}/My Tools/run me\" now \"x y\"", "{d}/My Tools/run me", {"now", "x y"}},
        {"\"{d}/My Tools/run me", "{d}/My Tools/run me", {}},
        {"\"/opt/a b/tool\"x y", "/opt/a b/tool", {"x", "y"}},
        {"\"my prog\" a", "my prog", {"a"}},
        {"{d}/My Tools", "{d}/My Tools", {}}, // a folder named whole, for the start to say so
        {"{d}/My Tools -x", "{d}/My", {"Tools", "-x"}},
        {"{d}/gone/tool a b", "{d}/gone/tool", {"a", "b"}},
        {"run me", "run me", {}}, // a bare name comes from the current folder first
        {"./run me", "./run me", {}},
        {"", "", {}},
        {" \t ", "", {}},
        // Nothing of a shell is special.
        {"echo a;b | c $(d) `e` > f &", "echo", {"a;b", "|", "c", "$(d)", "`e`", ">", "f", "&"}},
        {"p $HOME ~ * 'one two'", "p", {"$HOME", "~", "*", "'one", "two'"}},
        // The arguments.
        {"p a  b\tc ", "p", {"a", "b", "c"}},
        {"p \"a b\" c", "p", {"a b", "c"}},
        {"p \"\" x", "p", {"", "x"}},
        {"p a\"b c\"d", "p", {"ab cd"}},
        {"p C:\\dir\\file a\\\\ b", "p", {"C:\\dir\\file", "a\\\\", "b"}},
        {"p \\\"a\\\"", "p", {"\"a\""}},
        {"p \"a\\\"b\"", "p", {"a\"b"}},
        {"p a\\\\\"b c\"", "p", {"a\\b c"}},
        {"p a\\\\\\\"b", "p", {"a\\\"b"}},
        {"p \"open to the end", "p", {"open to the end"}},
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf8(c.line).replace("{d}", d);
        SCOPED_TRACE(line.toStdString());
        const platform::CommandLine parsed = platform::parseCommandLine(line);
        EXPECT_EQ(parsed.program, QString::fromUtf8(c.program).replace("{d}", d));
        EXPECT_EQ(parsed.arguments, c.arguments);
    }
    QDir::setCurrent(previousFolder);
}

// Words written as one command line give back the same words, each quoted only where the rules
// need it; words no line can give back are refused.
TEST(ShellParse, WordsAsOneCommandLine)
{
    const QString d = scratchFolder();
    touch(d + "/My Tools/run");
    const struct
    {
        QString program;
        QStringList arguments;
        std::optional<QString> line;
    } cases[] = {
        {"/bin/true", {}, "/bin/true"},
        {"vi", {"-R", "/etc/hosts"}, "vi -R /etc/hosts"},
        {d + "/My Tools/run", {"x"}, d + "/My Tools/run x"},
        {"/opt/My App/gone", {"x"}, "\"/opt/My App/gone\" x"},
        {"p", {"a b", ""}, "p \"a b\" \"\""},
        {"p", {"say \"hi\""}, "p \"say \\\"hi\\\"\""},
        {"p", {"C:\\dir\\", "a\\b"}, "p C:\\dir\\ a\\b"},
        {"p", {"end\\ x"}, "p \"end\\ x\""},
        {"p", {"tail\\ "}, "p \"tail\\ \""},
        {"p", {"\\\"q"}, "p \"\\\\\\\"q\""},
        {"a\"b c", {}, std::nullopt},
        {"", {"x"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        const std::optional<QString> line = platform::commandLineOf({c.program, c.arguments});
        EXPECT_EQ(line, c.line);
        if (line) {
            EXPECT_EQ(platform::parseCommandLine(*line),
                      (platform::CommandLine{c.program, c.arguments}));
        }
    }
}
