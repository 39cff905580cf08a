// `cmake --install build --component NAME`: each component installs its own part of the tree, no
// file is in two, and together they install what the whole install does.

#include "installedtree.h"

#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

// Installs into a staging folder: DESTDIR is put in front of the /usr prefix, so a program lands
// in destDir/usr/bin and the system's own /usr is left alone. An empty component leaves the option
// out and installs everything.
ProgramRun installComponent(const QString &destDir, const QString &component)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), destDir);
    QStringList arguments{QStringLiteral("--install"),
                          QStringLiteral(QUELVAR_BUILD_DIR),
                          QStringLiteral("--prefix"),
                          QStringLiteral("/usr"),
                          QStringLiteral("--strip")};
    if (!component.isEmpty())
        arguments += {QStringLiteral("--component"), component};
    return runProgram(QStringLiteral(QUELVAR_CMAKE_COMMAND), arguments, environment);
}

// Installs each component into a folder of its own, gathers the file lists and compares their sum
// with one install of everything. A file missing from every component, or present in one but not
// in the whole, shows up in that last comparison.
TEST(InstallComponents, EachInstallsItsPartAndTogetherTheWhole)
{
    struct Component
    {
        const char *name;
        // A match may be found anywhere in a path, so each pattern is tied to its start with "^";
        // paths are relative to the staging folder and begin with "usr/".
        QRegularExpression files; // every file of the component matches
    };
    const Component components[] = {
        {"programs",
         QRegularExpression(
             QStringLiteral("^usr/(bin/(quelvar|addin-host)|lib/.*/quelvar-addin\\.so|"
                            "share/quelvar/.*|share/lintian/overrides/quelvar)$"))},
        {"desktop",
         QRegularExpression(
             QStringLiteral("^usr/share/(applications|metainfo|icons/hicolor/[0-9x]+/apps)/"))},
        {"manuals", QRegularExpression(QStringLiteral("^usr/share/man/man1/[a-z-]+\\.1\\.gz$"))},
        {"completions",
         QRegularExpression(QStringLiteral("^usr/share/bash-completion/completions/"))},
        {"documentation", QRegularExpression(QStringLiteral("^usr/share/doc/quelvar/"))},
    };
    QStringList together;
    for (const Component &c : components) {
        SCOPED_TRACE(c.name);
        const QString destDir = QDir(scratchFolder()).filePath(QLatin1String(c.name));
        const ProgramRun install = installComponent(destDir, QLatin1String(c.name));
        ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
        const QStringList files = filesBelow(destDir);
        // A component without files would pass the loop below unnoticed.
        EXPECT_FALSE(files.isEmpty());
        for (const QString &file : files) {
            EXPECT_TRUE(c.files.match(file).hasMatch()) << file.toStdString();
            // The component's own files are added only after this loop, so a hit here comes from
            // an earlier component.
            EXPECT_FALSE(together.contains(file)) << file.toStdString() << " in two components";
        }
        together += files;
    }
    // Every rule names its component: CMake's "Unspecified" installs nothing.
    const QString unnamed = QDir(scratchFolder()).filePath(QStringLiteral("unnamed"));
    EXPECT_EQ(installComponent(unnamed, QStringLiteral("Unspecified")).status, 0);
    EXPECT_EQ(filesBelow(unnamed), QStringList());

    const QString whole = QDir(scratchFolder()).filePath(QStringLiteral("whole"));
    // The empty name asks for the whole install.
    ASSERT_EQ(installComponent(whole, {}).status, 0);
    // Lists are compared place by place, and this one is still in the order of the components.
    together.sort();
    EXPECT_EQ(together, filesBelow(whole));
}

} // namespace
} // namespace quelvar::test
