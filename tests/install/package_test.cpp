// What a distribution asks of the package: lintian finds nothing to report on the .deb that
// `cpack -G DEB` makes, the AppStream metadata validates, both manual pages render without a
// warning, the manual pages and bash completions know every option the programs take, and the
// package recommends what the programs use when it is there.

#include "installedtree.h"

#include "platform/appinfo.h"
#include "store/programstore.h"
#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quelvar::test {
namespace {

const QString kAppId = QStringLiteral("org.example.Quelvar");
const QStringList kPrograms{QStringLiteral("quelvar"), QStringLiteral("addin-host")};

QProcessEnvironment plainEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// The long options a program's --help lists, "--list", "--add", ...
QStringList longOptionsOf(const QString &program)
{
    const ProgramRun help = runProgram(program, {QStringLiteral("--help")}, plainEnvironment());
    QStringList options;
    static const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?(--[\\w-]+)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(help.out); it.hasNext();)
        options.append(it.next().captured(1));
    return options;
}

// The .deb `cpack -G DEB` makes of this build tree, in the scratch folder; empty, with a failure
// added, when none came.
QString makePackage()
{
    const QString output = QDir(scratchFolder()).filePath(QStringLiteral("package"));
    const ProgramRun cpack = runProgram(QStringLiteral(QUELVAR_CPACK_COMMAND),
                                        {QStringLiteral("-G"),
                                         QStringLiteral("DEB"),
                                         QStringLiteral("--config"),
                                         QStringLiteral(QUELVAR_BUILD_DIR "/CPackConfig.cmake"),
                                         QStringLiteral("-B"),
                                         output},
                                        plainEnvironment());
    EXPECT_EQ(cpack.status, 0) << cpack.out.toStdString() << cpack.err.toStdString();
    const QStringList packages = QDir(output).entryList({QStringLiteral("*.deb")}, QDir::Files);
    EXPECT_EQ(packages.size(), 1) << cpack.out.toStdString();
    return cpack.status == 0 && packages.size() == 1 ? QDir(output).filePath(packages.constFirst())
                                                     : QString();
}

TEST(Package, LintianReportsNothing)
{
    // A package is made of the build a user installs, with the distribution's flags.
    if (QUELVAR_SANITIZED)
        GTEST_SKIP() << "a sanitizer build is not packaged";
    const QString lintian = tool(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        GTEST_SKIP() << "lintian is not installed";

    const QString package = makePackage();
    ASSERT_FALSE(package.isEmpty());

    // Notes (I:) count too: the hardening and desktop entry notes are what a packager fixes.
    const ProgramRun check = runProgram(lintian,
                                        {QStringLiteral("--fail-on"),
                                         QStringLiteral("error,warning,info"),
                                         QStringLiteral("--display-info"),
                                         package},
                                        plainEnvironment());
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(check.out, QString());
}

// Built and packaged under a umask that lets the group write, as on many desktops: the package's
// folders are 0755 and its files 0644, the programs 0755, all of them root's.
TEST(Package, ModesAreTheSameWhateverTheBuildersUmask)
{
    if (QUELVAR_SANITIZED)
        GTEST_SKIP() << "a sanitizer build is not packaged";
    const mode_t saved = ::umask(0002);
    const QString package = makePackage();
    ::umask(saved);
    ASSERT_FALSE(package.isEmpty());
    const ProgramRun contents = runProgram(tool(QStringLiteral("dpkg-deb")),
                                           {QStringLiteral("--contents"), package},
                                           plainEnvironment());
    ASSERT_EQ(contents.status, 0) << contents.err.toStdString();
    const QStringList programs{QStringLiteral("./usr/bin/quelvar"),
                               QStringLiteral("./usr/bin/addin-host")};
    int folders = 0;
    for (const QString &line : contents.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 6) << line.toStdString();
        const QString &mode = fields.at(0);
        const QString &path = fields.at(5);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(fields.at(1), QStringLiteral("root/root"));
        if (mode.startsWith(u'd')) {
            ++folders;
            EXPECT_EQ(mode, QStringLiteral("drwxr-xr-x"));
        } else {
            EXPECT_EQ(mode,
                      programs.contains(path) ? QStringLiteral("-rwxr-xr-x")
                                              : QStringLiteral("-rw-r--r--"));
        }
    }
    EXPECT_GT(folders, 10) << contents.out.toStdString();
}

// Without Qt's Wayland plugin the programs would run through XWayland on a Wayland desktop, and
// without Qt's catalogues its own texts would stay in English: the package recommends both.
TEST(Package, RecommendsQtsWaylandPluginAndTranslations)
{
    if (QUELVAR_SANITIZED)
        GTEST_SKIP() << "a sanitizer build is not packaged";
    const QString package = makePackage();
    ASSERT_FALSE(package.isEmpty());
    const ProgramRun field
        = runProgram(tool(QStringLiteral("dpkg-deb")),
                     {QStringLiteral("--field"), package, QStringLiteral("Recommends")},
                     plainEnvironment());
    ASSERT_EQ(field.status, 0) << field.err.toStdString();
    QStringList recommended = field.out.trimmed().split(QStringLiteral(", "));
    recommended.sort();
    EXPECT_EQ(
        recommended,
        (QStringList{QStringLiteral("qt6-translations-l10n"), QStringLiteral("qt6-wayland")}));
}

// A packager builds the programs alone: with the tests and benchmarks off, neither Qt Test nor
// GoogleTest nor Google Benchmark may be needed. debhelper's nocheck turns BUILD_TESTING off.
TEST(Package, APackagersBuildNeedsOnlyQt)
{
    const QStringList withoutTestPackages{
        QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"),
        QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON"),
        QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"),
        QStringLiteral("-DQUELVAR_BUILD_BENCHMARKS=OFF")};
    struct Case
    {
        const char *folder;
        QString testsOff;
    };
    const Case cases[] = {{"own-option", QStringLiteral("-DQUELVAR_BUILD_TESTS=OFF")},
                          {"nocheck", QStringLiteral("-DBUILD_TESTING=OFF")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.testsOff.toStdString());
        const QString build = QDir(scratchFolder()).filePath(QLatin1String(c.folder));
        const ProgramRun configure = runProgram(QStringLiteral(QUELVAR_CMAKE_COMMAND),
                                                QStringList{QStringLiteral("-S"),
                                                            QStringLiteral(QUELVAR_SOURCE_DIR),
                                                            QStringLiteral("-B"),
                                                            build}
                                                    + withoutTestPackages + QStringList{c.testsOff},
                                                plainEnvironment());
        EXPECT_EQ(configure.status, 0) << configure.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(build).filePath(QStringLiteral("CTestTestfile.cmake"))))
            << "tests are configured";
    }
}

class Installed : public testing::Test
{
protected:
    void SetUp() override
    {
        destDir = QDir(scratchFolder()).filePath(QStringLiteral("destdir"));
        const ProgramRun install = installBuildTree(destDir);
        ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
    }

    QString installed(const QString &path) const { return QDir(destDir).filePath(path); }
    QString program(const QString &name) const { return installed("usr/bin/" + name); }
    QString manualPage(const QString &name) const
    {
        return installed("usr/share/man/man1/" + name + ".1.gz");
    }
    QString completion(const QString &name) const
    {
        return installed("usr/share/bash-completion/completions/" + name);
    }

    // What bash completes on the command line words, the last one being completed, through
    // whatever function the program's completion file registers.
    QStringList completed(const QStringList &words,
                          const QProcessEnvironment &added = QProcessEnvironment()) const
    {
        const QString script = QStringLiteral(
            "source \"$1\"; shift; function=$(complete -p \"$1\"); function=${function#*-F };"
            " function=${function%% *}; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1));"
            " \"$function\"; printf '%s\\n' \"${COMPREPLY[@]}\"");
        QProcessEnvironment environment = plainEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           installed(QStringLiteral("usr/bin")) + u':'
                               + environment.value(QStringLiteral("PATH")));
        environment.insert(added);
        const ProgramRun bash = runProgram(QStringLiteral("bash"),
                                           QStringList{QStringLiteral("--norc"),
                                                       QStringLiteral("-c"),
                                                       script,
                                                       QStringLiteral("bash"),
                                                       completion(words.constFirst())}
                                               + words,
                                           environment,
                                           scratchFolder()); // a shell away from the home folder
        EXPECT_EQ(bash.status, 0) << bash.err.toStdString();
        EXPECT_EQ(bash.err, QString());
        QStringList offered = bash.out.split(u'\n', Qt::SkipEmptyParts);
        offered.sort();
        return offered;
    }

    QString destDir;
};

TEST_F(Installed, TheMetainfoValidates)
{
    const QString appstreamcli = tool(QStringLiteral("appstreamcli"));
    if (appstreamcli.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed";
    const ProgramRun validation
        = runProgram(appstreamcli,
                     {QStringLiteral("validate"),
                      QStringLiteral("--no-net"),
                      QStringLiteral("--no-color"),
                      installed("usr/share/metainfo/" + kAppId + ".metainfo.xml")},
                     plainEnvironment());
    EXPECT_EQ(validation.status, 0) << validation.out.toStdString();
    static const QRegularExpression complaint(QStringLiteral("^[EW]: "),
                                              QRegularExpression::MultilineOption);
    EXPECT_FALSE(validation.out.contains(complaint)) << validation.out.toStdString();
}

TEST_F(Installed, BothManualPagesRenderWithoutWarnings)
{
    const QString man = tool(QStringLiteral("man"));
    if (man.isEmpty())
        GTEST_SKIP() << "man is not installed";
    QProcessEnvironment environment = plainEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    for (const QString &name : kPrograms) {
        SCOPED_TRACE(name.toStdString());
        const ProgramRun page = runProgram(
            man,
            {QStringLiteral("--warnings"), QStringLiteral("--local-file"), manualPage(name)},
            environment);
        EXPECT_EQ(page.status, 0);
        EXPECT_EQ(page.err, QString());
        // man justifies the lines, so the blanks between the words vary.
        for (const QString &section :
             {QStringLiteral("NAME\\s+%1\\s+-\\s"), QStringLiteral("SYNOPSIS\\s+%1\\s")}) {
            const QRegularExpression expected(section.arg(QRegularExpression::escape(name)));
            EXPECT_TRUE(page.out.contains(expected)) << page.out.toStdString();
        }
    }
}

// One version: the changelog's newest entry is the version the programs say, the metainfo's
// release and the manual pages' (dpkg reads it there for a Debian build).
TEST_F(Installed, TheChangelogMetainfoAndManualPagesNameThisVersion)
{
    const ProgramRun changelog
        = runProgram(QStringLiteral("gzip"),
                     {QStringLiteral("-dc"), installed("usr/share/doc/quelvar/changelog.gz")},
                     plainEnvironment());
    ASSERT_EQ(changelog.status, 0) << changelog.err.toStdString();
    const QRegularExpression heading(QStringLiteral("^quelvar \\(([^)]+)\\) "));
    EXPECT_EQ(heading.match(changelog.out).captured(1), platform::App::version())
        << changelog.out.toStdString();

    const QByteArray metainfo
        = bytesOf(installed("usr/share/metainfo/" + kAppId + ".metainfo.xml"));
    const QRegularExpression release(QStringLiteral("<release version=\"([^\"]+)\""));
    EXPECT_EQ(release.match(QString::fromUtf8(metainfo)).captured(1), platform::App::version());

    for (const QString &name : kPrograms) {
        const ProgramRun page = runProgram(
            QStringLiteral("gzip"), {QStringLiteral("-dc"), manualPage(name)}, plainEnvironment());
        const QRegularExpression title(
            QStringLiteral("^\\.TH \\S+ 1 \"[^\"]+\" \"Quelvar ([^\"]+)\""));
        EXPECT_EQ(title.match(page.out).captured(1), platform::App::version())
            << name.toStdString();
    }
    for (const QString &name : kPrograms) {
        const ProgramRun version
            = runProgram(program(name), {QStringLiteral("--version")}, plainEnvironment());
        EXPECT_TRUE(version.out.endsWith(u' ' + platform::App::version() + u'\n'))
            << version.out.toStdString();
    }
}

// A new option shows up in --help by itself; the manual page and the completion have to be told.
TEST_F(Installed, ManualPagesAndCompletionsKnowEveryOptionOfTheHelp)
{
    for (const QString &name : kPrograms) {
        SCOPED_TRACE(name.toStdString());
        QStringList options = longOptionsOf(program(name));
        ASSERT_TRUE(options.contains(QStringLiteral("--help")));
        const ProgramRun page = runProgram(
            QStringLiteral("gzip"), {QStringLiteral("-dc"), manualPage(name)}, plainEnvironment());
        ASSERT_EQ(page.status, 0);
        for (const QString &option : options) {
            QString roff = option;
            EXPECT_TRUE(page.out.contains(roff.replace(u'-', QLatin1String("\\-"))))
                << option.toStdString();
        }
        options.sort();
        EXPECT_EQ(completed({name, QStringLiteral("--")}), options);
    }
}

// The escapes of quelvar --list, as its --help gives them and its manual page (rendered, as a
// reader sees it) says them: the same set.
TEST_F(Installed, TheManualPageSaysTheEscapesOfListAsTheHelpDoes)
{
    const QString man = tool(QStringLiteral("man"));
    if (man.isEmpty())
        GTEST_SKIP() << "man is not installed";
    const auto paragraph
        = [](const QString &text, const QRegularExpression &start, const QRegularExpression &end) {
              const qsizetype from = text.indexOf(start);
              const qsizetype to = from < 0 ? -1 : text.indexOf(end, from + 1);
              return from < 0 || to < 0 ? QString() : text.mid(from, to - from);
          };
    const auto escapes = [](const QString &text) {
        static const QRegularExpression escape(QStringLiteral("\\\\[\\\\tnr0]"));
        QStringList found;
        for (auto it = escape.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.removeDuplicates();
        found.sort();
        return found;
    };
    const ProgramRun help = runProgram(
        program(QStringLiteral("quelvar")), {QStringLiteral("--help")}, plainEnvironment());
    const QString ofHelp = paragraph(
        help.out,
        QRegularExpression(QStringLiteral("^  --list"), QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("^  -"), QRegularExpression::MultilineOption));
    QProcessEnvironment environment = plainEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const ProgramRun page = runProgram(
        man, {QStringLiteral("--local-file"), manualPage(QStringLiteral("quelvar"))}, environment);
    const QString ofPage = paragraph(
        page.out,
        QRegularExpression(QStringLiteral("^\\s+--list\\b"), QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("^\\s+--add "), QRegularExpression::MultilineOption));
    const QStringList expected{QStringLiteral("\\0"),
                               QStringLiteral("\\\\"),
                               QStringLiteral("\\n"),
                               QStringLiteral("\\r"),
                               QStringLiteral("\\t")};
    EXPECT_EQ(escapes(ofHelp), expected) << help.out.toStdString();
    EXPECT_EQ(escapes(ofPage), expected) << page.out.toStdString();
}

TEST_F(Installed, CompletionOffersWhatEachPlaceTakes)
{
    store::saveProgram({QStringLiteral("My Tool"), QStringLiteral("/bin/true")});
    store::saveProgram({QStringLiteral("&Editor"), QStringLiteral("/bin/true")});
    store::saveProgram({QStringLiteral("tab\there"), QStringLiteral("/bin/true")});
    // Its class record names the add-in --load completes.
    ASSERT_EQ(runProgram(program(QStringLiteral("quelvar")),
                         {QStringLiteral("--quiet")},
                         QProcessEnvironment::systemEnvironment())
                  .status,
              0);
    const QString folder = QDir(homeFolder()).filePath(QStringLiteral("tools"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(QDir(scratchFolder()).filePath(QStringLiteral("here/sub"))));

    struct Case
    {
        QStringList words;
        QStringList offered; // sorted
    };
    const Case cases[] = {
        {{"quelvar", "--l"}, {"--list"}},
        {{"quelvar", "--delete", ""}, {"$'tab\\there'", "My\\ Tool", "\\&Editor"}},
        {{"quelvar", "--delete", "My"}, {"My\\ Tool"}},
        {{"quelvar", "--delete", "\\&"}, {"\\&Editor"}},
        // The caption is the user's to type; the command line is a file.
        {{"quelvar", "--add", ""}, {}},
        {{"quelvar", "--add", "Caption", folder + "/s"}, {folder + "/sub"}},
        // A relative one from the shell's folder, as quelvar takes it, not the home folder's.
        {{"quelvar", "--add", "Caption", "here/s"}, {"here/sub"}},
        {{"quelvar", "--add", "Caption", "tools/s"}, {}},
        {{"addin-host", "--s"}, {"--script"}},
        {{"addin-host", "--load", ""}, {"Quelvar.QuelvarClass"}},
        {{"addin-host", "--load", "quel"}, {"Quelvar.QuelvarClass"}},
        {{"addin-host", "--script", "--load", "Other"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_EQ(completed(c.words), c.offered);
    }
}

// --load offers the installed classes as the host does: the user's own records first, each name
// once whatever its case, the relative folders of XDG_DATA_DIRS passed over.
TEST_F(Installed, LoadCompletesTheInstalledClassesToo)
{
    const auto writeRecord = [](const QString &folder, const QString &progId) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/quelvar/classes")));
        QFile record(folder + QStringLiteral("/quelvar/classes/") + progId
                     + QStringLiteral(".ini"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    };
    const QString other = QDir(scratchFolder()).filePath(QStringLiteral("other-share"));
    writeRecord(other, QStringLiteral("Other.Connect"));
    writeRecord(other, QStringLiteral("quelvar.quelvarclass")); // the installed one's, once more
    // Relative to the folder the shell runs in.
    writeRecord(QDir(scratchFolder()).filePath(QStringLiteral("relative-share")),
                QStringLiteral("Relative.Connect"));
    QProcessEnvironment dataDirs;
    dataDirs.insert(QStringLiteral("XDG_DATA_DIRS"),
                    installed(QStringLiteral("usr/share")) + QStringLiteral(":relative-share:")
                        + other);

    EXPECT_EQ(
        completed({QStringLiteral("addin-host"), QStringLiteral("--load"), QString()}, dataDirs),
        (QStringList{QStringLiteral("Other.Connect"), QStringLiteral("Quelvar.QuelvarClass")}));
}

} // namespace
} // namespace quelvar::test
