// What a packager's configure of the source tree gives, read from the build files CMake writes:
// install folders named absolutely or relatively install the same tree, the packager's hardening
// choice is obeyed and no flag comes twice, and the tests need their tools only where asked for.

#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

QProcessEnvironment plainEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const char *variable : {"DEB_BUILD_MAINT_OPTIONS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS"})
        environment.remove(QLatin1String(variable));
    return environment;
}

// Configures the source tree into a scratch folder of that name; the tests and benchmarks off
// unless the arguments say otherwise (they would only cost time here).
ProgramRun configure(const QString &name,
                     const QStringList &arguments,
                     const QProcessEnvironment &environment = plainEnvironment())
{
    const QString build = QDir(scratchFolder()).filePath(name);
    return runProgram(
        QStringLiteral(QUELVAR_CMAKE_COMMAND),
        QStringList{
            QStringLiteral("-S"), QStringLiteral(QUELVAR_SOURCE_DIR), QStringLiteral("-B"), build}
            + arguments,
        environment);
}

QString buildFolder(const QString &name)
{
    return QDir(scratchFolder()).filePath(name);
}

// The compile command of one source file of the tree, as CMake exports it.
QString compileCommand(const QString &build, const QString &source)
{
    QFile file(QDir(build).filePath(QStringLiteral("compile_commands.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray commands = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &command : commands) {
        if (command[QLatin1String("file")].toString().endsWith(source))
            return command[QLatin1String("command")].toString();
    }
    return {};
}

// Every install script of a build tree with the tree's own name taken out, in one text: two
// trees whose scripts agree install the same files to the same places.
QString installScripts(const QString &build)
{
    QStringList scripts;
    QDirIterator it(
        build, {QStringLiteral("cmake_install.cmake")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        scripts.append(QDir(build).relativeFilePath(path) + u'\n'
                       + QString::fromUtf8(file.readAll()).replace(build, QStringLiteral("BUILD")));
    }
    scripts.sort();
    return scripts.join(u'\n');
}

// A packager names the folders below /usr absolutely or relatively; GNUInstallDirs takes both.
// Either way the programs find their plugin and catalogues from their own folder and the install
// rules (--prefix, DESTDIR, --strip, cpack) are the same as those the installed tree's tests run.
TEST(Configure, AbsoluteAndRelativeInstallFoldersInstallTheSameTree)
{
    const QStringList relative{QStringLiteral("-DCMAKE_INSTALL_PREFIX=/usr"),
                               QStringLiteral("-DCMAKE_INSTALL_BINDIR=bin"),
                               QStringLiteral("-DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu"),
                               QStringLiteral("-DCMAKE_INSTALL_DATADIR=share"),
                               QStringLiteral("-DCMAKE_INSTALL_MANDIR=share/man")};
    const QStringList absolute{QStringLiteral("-DCMAKE_INSTALL_PREFIX=/usr"),
                               QStringLiteral("-DCMAKE_INSTALL_BINDIR=/usr/bin"),
                               QStringLiteral("-DCMAKE_INSTALL_LIBDIR=/usr/lib/x86_64-linux-gnu"),
                               QStringLiteral("-DCMAKE_INSTALL_DATADIR=/usr/share"),
                               QStringLiteral("-DCMAKE_INSTALL_MANDIR=/usr/share/man")};
    const QStringList off{QStringLiteral("-DQUELVAR_BUILD_TESTS=OFF"),
                          QStringLiteral("-DQUELVAR_BUILD_BENCHMARKS=OFF")};
    for (const auto &[name, folders] : {std::pair{QStringLiteral("relative"), relative},
                                        {QStringLiteral("absolute"), absolute}}) {
        const ProgramRun run = configure(name, folders + off);
        ASSERT_EQ(run.status, 0) << name.toStdString() << run.err.toStdString();
    }
    const QString relativeTree = buildFolder(QStringLiteral("relative"));
    const QString absoluteTree = buildFolder(QStringLiteral("absolute"));

    struct Found
    {
        const char *source;
        const char *definition;
        const char *path;
    };
    const Found found[] = {
        {"apps/quelvar/addinlibrary.cpp",
         "QUELVAR_ADDIN_FROM_BIN",
         "../lib/x86_64-linux-gnu/quelvar/plugins"},
        {"src/toolkit/translations.cpp",
         "QUELVAR_TRANSLATIONS_FROM_BIN",
         "../share/quelvar/translations"},
    };
    for (const Found &f : found) {
        SCOPED_TRACE(f.definition);
        const QRegularExpression definition(
            QStringLiteral("-D%1=\\\\\"([^\\\\]*)\\\\\"").arg(QLatin1String(f.definition)));
        for (const QString &tree : {relativeTree, absoluteTree}) {
            const QString command = compileCommand(tree, QLatin1String(f.source));
            EXPECT_EQ(definition.match(command).captured(1), QLatin1String(f.path))
                << tree.toStdString() << ": " << command.toStdString();
        }
    }
    const QString scripts = installScripts(absoluteTree);
    EXPECT_TRUE(scripts.contains(QStringLiteral("lib/x86_64-linux-gnu/quelvar/plugins")));
    EXPECT_FALSE(scripts.contains(QStringLiteral("DESTINATION \"/"))) << "an absolute destination";
    EXPECT_EQ(scripts, installScripts(relativeTree));
}

// The distribution's flags, with the packager's DEB_BUILD_MAINT_OPTIONS and the flags debhelper
// hands CMake in the environment, as seen in one file's compile command and the link flags.
TEST(Configure, TheHardeningIsThePackagersAndNoFlagComesTwice)
{
    const QString dpkgBuildflags
        = QStandardPaths::findExecutable(QStringLiteral("dpkg-buildflags"));
    if (dpkgBuildflags.isEmpty())
        GTEST_SKIP() << "dpkg-buildflags is not installed";
    const auto buildflags = [&](const QString &kind, const QProcessEnvironment &environment) {
        return runProgram(dpkgBuildflags,
                          {QStringLiteral("--get"), kind},
                          environment,
                          QStringLiteral(QUELVAR_SOURCE_DIR))
            .out.trimmed();
    };
    const QStringList off{QStringLiteral("-DQUELVAR_BUILD_TESTS=OFF"),
                          QStringLiteral("-DQUELVAR_BUILD_BENCHMARKS=OFF")};

    struct Case
    {
        const char *name;
        QString maintainerOptions; // empty: not set
        bool flagsInEnvironment;
        bool hardened;
    };
    const Case cases[] = {
        {"by-hand", {}, false, true},
        {"no-hardening", QStringLiteral("hardening=-all"), false, false},
        {"no-hardening-debhelper", QStringLiteral("hardening=-all"), true, false},
        {"debhelper", QStringLiteral("hardening=+all"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = plainEnvironment();
        if (!c.maintainerOptions.isEmpty())
            environment.insert(QStringLiteral("DEB_BUILD_MAINT_OPTIONS"), c.maintainerOptions);
        if (c.flagsInEnvironment) {
            // As debhelper's cmake build system passes them: CPPFLAGS inside CXXFLAGS.
            environment.insert(QStringLiteral("CXXFLAGS"),
                               buildflags(QStringLiteral("CPPFLAGS"), environment) + u' '
                                   + buildflags(QStringLiteral("CXXFLAGS"), environment));
            environment.insert(QStringLiteral("LDFLAGS"),
                               buildflags(QStringLiteral("LDFLAGS"), environment));
        }
        const ProgramRun run = configure(QLatin1String(c.name), off, environment);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QString build = buildFolder(QLatin1String(c.name));
        const QStringList compile = QProcess::splitCommand(
            compileCommand(build, QStringLiteral("src/platform/error.cpp")));
        QFile linkFile(QDir(build).filePath(
            QStringLiteral("apps/addin-host/CMakeFiles/addin-host.dir/link.txt")));
        ASSERT_TRUE(linkFile.open(QIODevice::ReadOnly));
        const QStringList link = QProcess::splitCommand(QString::fromUtf8(linkFile.readAll()));

        for (const QString &flag : {QStringLiteral("-fstack-protector-strong"),
                                    QStringLiteral("-D_FORTIFY_SOURCE=2"),
                                    QStringLiteral("-Werror=format-security")})
            EXPECT_EQ(compile.count(flag), c.hardened ? 1 : 0) << flag.toStdString();
        for (const QString &flag : {QStringLiteral("-Wl,-z,relro"), QStringLiteral("-Wl,-z,now")})
            EXPECT_EQ(link.count(flag), c.hardened ? 1 : 0) << flag.toStdString();
        // Whatever the choice, the build names no folder it was built in.
        EXPECT_EQ(compile.filter(QStringLiteral("-ffile-prefix-map=")).size(), 1);
        // No flag twice: the options, the definitions, the warnings, and the compiler driver
        // files dpkg names on some architectures (they live in its own folder).
        for (const QString &flag : compile) {
            if (flag.startsWith(QLatin1String("-f")) || flag.startsWith(QLatin1String("-D_"))
                || flag.startsWith(QLatin1String("-W"))
                || flag.contains(QLatin1String("/usr/share/dpkg/"))) {
                EXPECT_EQ(compile.count(flag), 1) << flag.toStdString() << " in compile";
            }
        }
    }
}

// `cmake -S . -B build` builds the programs wherever the tests' tools are missing, and says in
// one line what it left out; asked for by name (scripts/test does), the tests require them.
TEST(Configure, TheTestsNeedTheirToolsOnlyWhereAskedFor)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        int status;
        bool testsConfigured;
        const char *said; // a line of the output; empty: none
    };
    const Case cases[] = {
        {"no-gtest",
         {QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON")},
         0,
         false,
         "-- The tests are left out: GoogleTest not found (-DQUELVAR_BUILD_TESTS=ON requires "
         "them).\n"},
        {"no-qt-test",
         {QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON")},
         0,
         false,
         "-- The tests and the benchmarks are left out: Qt Test not found"},
        {"no-benchmark",
         {QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON")},
         0,
         true,
         "-- The benchmarks are left out: Google Benchmark not found"},
        {"required",
         {QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"),
          QStringLiteral("-DQUELVAR_BUILD_TESTS=ON")},
         1,
         false,
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = configure(QLatin1String(c.name), c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(
            QFileInfo::exists(
                QDir(buildFolder(QLatin1String(c.name))).filePath("tests/CTestTestfile.cmake")),
            c.testsConfigured);
        if (*c.said) {
            EXPECT_TRUE(run.out.contains(QLatin1String(c.said))) << run.out.toStdString();
        }
        EXPECT_EQ(run.out.count(QStringLiteral("left out")), *c.said ? 1 : 0)
            << run.out.toStdString();
    }
}

} // namespace
} // namespace quelvar::test
