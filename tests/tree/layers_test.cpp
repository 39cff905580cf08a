// scripts/layers on a copy of the tree: the tree as it is passes, and an include that breaks the
// layering is refused however the preprocessor would still read it.

#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

const QString kSource = QStringLiteral(QUELVAR_SOURCE_DIR);

// What scripts/layers reads, copied into the scratch folder under name.
QString copyOfTheTree(const QString &name)
{
    const QString copy = QDir(scratchFolder()).filePath(name);
    EXPECT_TRUE(QDir().mkpath(copy));
    // With several sources, cp needs its target to be an existing folder, hence the mkpath()
    // before. Each source keeps its name below it, so the script ends up at scripts/layers in the
    // copy.
    const ProgramRun cp = runProgram(QStringLiteral("cp"),
                                     {QStringLiteral("-r"),
                                      kSource + QStringLiteral("/src"),
                                      kSource + QStringLiteral("/scripts"),
                                      kSource + QStringLiteral("/README.md"),
                                      copy},
                                     QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(cp.status, 0) << cp.err.toStdString();
    return copy;
}

// Runs the copy's own script, not the one in the source tree.
ProgramRun layersOf(const QString &tree)
{
    return runProgram(QDir(tree).filePath(QStringLiteral("scripts/layers")),
                      {},
                      QProcessEnvironment::systemEnvironment());
}

TEST(Layers, TheTreePasses)
{
    const ProgramRun run = layersOf(copyOfTheTree(QStringLiteral("clean")));
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    // A pass is silent: status 0 alone is not enough.
    EXPECT_EQ(run.out, QString());
}

TEST(Layers, AnIncludeOfAHigherLayerIsRefusedInEveryFormTheCompilerReads)
{
    struct Case
    {
        const char *name;
        QByteArray planted;
    };
    // The preprocessor joins lines that end in a backslash before it looks for directives. The
    // last case thus becomes # include "windows/frmmaint.h", though no single line of it holds
    // both the hash and the word include.
    const Case cases[] = {
        {"plain", "#include \"windows/frmmaint.h\"\n"},
        {"indented", "    #include \"windows/frmmaint.h\"\n"},
        {"blanks after the hash", "#  include \"windows/frmmaint.h\"\n"},
        {"tab and angle brackets", "\t#include <windows/frmmaint.h>\n"},
        {"continued", "#include \\\n    \"windows/frmmaint.h\"\n"},
        {"continued twice", "  # \\\ninclude \\\n\"windows/frmmaint.h\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh copy, so that what one plants is not reported again in the next;
        // "continued twice" goes into the folder continued-twice.
        const QString tree = copyOfTheTree(QString::fromLatin1(c.name).replace(u' ', u'-'));
        QFile file(QDir(tree).filePath(QStringLiteral("src/platform/error.cpp")));
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The newline in front puts the planted text on a line of its own, however the file ended.
        file.write("\n" + c.planted);
        file.close();
        const ProgramRun run = layersOf(tree);
        EXPECT_EQ(run.status, 1);
        // The whole output is compared, so the planted include must be reported once and nothing
        // else with it.
        EXPECT_EQ(
            run.out,
            QStringLiteral(
                "src/platform/error.cpp includes windows/ (platform may not know windows)\n"));
    }
}

} // namespace
} // namespace quelvar::test
