// The installed layout and a whole script session of the installed programs only: the build tree
// out of PATH and out of every record they write.

#include "installedtree.h"

#include "store/programstore.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"
#include "support/recorder.h"
#include "support/scopedvariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

// Base name of the desktop entry, the metainfo file and the icons; the desktop entry's Icon= line
// has to carry the same text, or the icon is not found by name.
const QString kAppId = QStringLiteral("org.example.Quelvar");
// The plugin quelvar loads to register and serve, under /usr.
const QString kAddInLibrary = QStringLiteral("usr/" QUELVAR_INSTALL_PLUGINDIR "/quelvar-addin.so");

using Outcome = ProgramRun;

Outcome
run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    return runProgram(program, arguments, environment);
}

// The record in the user's own data folder, not the one installed below usr/share. XDG_DATA_HOME
// is read at each call, so it has to be set by then; an empty value would give a path relative to
// the current folder.
QString classRecord()
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME"))
        .filePath(QStringLiteral("quelvar/classes/Quelvar.QuelvarClass.ini"));
}

// The source tree and the build tree, wherever each is: what is installed or written by an
// installed program names neither.
const QByteArray kSourceTree = QByteArrayLiteral(QUELVAR_SOURCE_DIR);
const QByteArray kBuildTree = QByteArrayLiteral(QUELVAR_BUILD_DIR);

// A plain search of the bytes, so it serves binaries and text alike, and a longer path below
// either tree counts as naming it.
bool namesATree(const QByteArray &text)
{
    return text.contains(kSourceTree) || text.contains(kBuildTree);
}

// Both sides get a closing slash before they are compared: with a tree at /work/quelvar, the
// folder /work/quelvar itself is inside and /work/quelvar-old is not. Symbolic links are not
// resolved, and a relative folder is taken from the current one.
bool inATree(const QString &folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath() + u'/';
    return absolute.startsWith(QFile::decodeName(kSourceTree) + u'/')
           || absolute.startsWith(QFile::decodeName(kBuildTree) + u'/');
}

// The file's bytes; a file that cannot be read fails the test rather than reading as empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The callers mostly check that something is absent, which empty bytes would satisfy. This
        // failure does not stop the caller, which goes on with the empty result returned below.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// Each test gets an installation of its own, so it may change or break the installed files. A test
// that starts programs by bare name calls useInstalledPath() before it copies the environment or
// creates the host.
class Installed : public testing::Test
{
protected:
    void SetUp() override
    {
        destDir = QDir(scratchFolder()).filePath(QStringLiteral("destdir"));
        const Outcome install = installBuildTree(destDir);
        // A fatal failure here keeps the test body from running, but TearDown() still runs, then
        // with no host and no saved PATH.
        ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
        bin = destDir + QStringLiteral("/usr/bin");
    }

    // Every installed file, relative to DESTDIR, sorted.
    QStringList installedFiles() const { return filesBelow(destDir); }

    // This environment without any folder of the worktree in PATH and with the installed bin.
    void useInstalledPath()
    {
        // The installed bin goes first, so bare names resolve there, and it is not put through
        // inATree(). With a build tree at /work/build, "/work/build/bin::/usr/bin" becomes the
        // installed bin followed by /usr/bin; the empty entry goes because it would mean the
        // current folder.
        QStringList path{bin};
        for (const QString &folder : qEnvironmentVariable("PATH").split(u':')) {
            if (!folder.isEmpty() && !inATree(folder))
                path.append(folder);
        }
        // Saved before it is overwritten. Call this once per test at most: a second call would
        // save the changed PATH as the one to restore.
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(path.join(u':')));
    }

    void TearDown() override
    {
        // Tests that start no session pass a null host here. A session left open by a failed
        // assertion is ended before PATH goes back.
        endSession(host);
        // Without a value when the test never called useInstalledPath(); PATH is then left as it
        // is.
        if (savedPath)
            qputenv("PATH", *savedPath);
    }

    QString destDir;
    QString bin;
    std::optional<QByteArray> savedPath;
    std::unique_ptr<HostSession> host;
};

TEST_F(Installed, TheProgramsAndWhatTheDesktopAndTheDistributionWantOfThemOnly)
{
    QStringList expected{QStringLiteral("usr/bin/addin-host"),
                         QStringLiteral("usr/bin/quelvar"),
                         kAddInLibrary,
                         QStringLiteral("usr/share/applications/") + kAppId + ".desktop",
                         QStringLiteral("usr/share/metainfo/") + kAppId + ".metainfo.xml",
                         QStringLiteral("usr/share/man/man1/addin-host.1.gz"),
                         QStringLiteral("usr/share/man/man1/quelvar.1.gz"),
                         QStringLiteral("usr/share/bash-completion/completions/addin-host"),
                         QStringLiteral("usr/share/bash-completion/completions/quelvar"),
                         QStringLiteral("usr/share/lintian/overrides/quelvar"),
                         QStringLiteral("usr/share/doc/quelvar/README.md"),
                         QStringLiteral("usr/share/doc/quelvar/changelog.gz"),
                         QStringLiteral("usr/share/doc/quelvar/copyright"),
                         QStringLiteral("usr/share/quelvar/classes/Quelvar.QuelvarClass.ini"),
                         QStringLiteral("usr/share/quelvar/translations/quelvar_fr.qm")};
    // Both %1 take the size and %2 the application's name: 16 gives
    // usr/share/icons/hicolor/16x16/apps/org.example.Quelvar.png.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        expected.append(
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
    const QDir pages(QStringLiteral(QUELVAR_SOURCE_DIR "/docs"));
    // Read from the source folder, so a page added there is expected without a change here.
    // Subfolders are not listed.
    for (const QString &page : pages.entryList(QDir::Files))
        expected.append(QStringLiteral("usr/share/doc/quelvar/docs/") + page);
    expected.sort();
    // Whole sorted lists are compared, so a file too many fails as much as a missing one. A new
    // installed file has to be added to the list above.
    EXPECT_EQ(installedFiles(), expected);

    for (const QString &file : installedFiles()) {
        SCOPED_TRACE(file.toStdString());
        // A sanitizer's instrumentation names the sources of the globals it watches, whatever
        // is stripped; what a user installs is the build without one.
        if (QUELVAR_SANITIZED
            && (file.startsWith(QLatin1String("usr/bin/")) || file == kAddInLibrary))
            continue;
        EXPECT_FALSE(namesATree(contentsOf(QDir(destDir).filePath(file))));
    }
}

// The installed README and the pages it links to read as they do in the source tree: every link
// to a file (a page, the picture) reaches one that is installed.
TEST_F(Installed, EveryLinkOfTheInstalledDocumentationReachesAnInstalledFile)
{
    const QDir doc(QDir(destDir).filePath(QStringLiteral("usr/share/doc/quelvar")));
    QStringList documents{doc.filePath(QStringLiteral("README.md"))};
    for (const QString &page : QDir(doc.filePath(QStringLiteral("docs")))
                                   .entryList({QStringLiteral("*.md")}, QDir::Files))
        documents.append(doc.filePath(QStringLiteral("docs/") + page));
    // The README alone makes one; more than one shows that the docs folder was found and holds
    // pages.
    ASSERT_GT(documents.size(), 1);
    // A Markdown link's target up to an anchor; addresses with a scheme and anchors alone are no
    // files.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)#\\s]+)"));
    int links = 0;
    for (const QString &document : documents) {
        SCOPED_TRACE(document.toStdString());
        const QString text = QString::fromUtf8(bytesOf(document));
        // The pattern captures "docs/usage.md" from "](docs/usage.md#start)" and finds nothing in
        // "](#start)", as at least one character must come before the anchor.
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            if (target.contains(QLatin1String("://"))
                || target.startsWith(QLatin1String("mailto:")))
                continue;
            ++links;
            // A target is taken from the folder of the document that holds it: "../README.md" in a
            // page below docs reaches the README one folder up.
            EXPECT_TRUE(QFileInfo(QFileInfo(document).dir().filePath(target)).isFile())
                << target.toStdString();
        }
    }
    // Keeps the test from passing because the pattern matched nothing or the documents read as
    // empty. Links are counted over all the documents, repeated ones each time.
    EXPECT_GT(links, 10);
}

TEST_F(Installed, TheDesktopEntryStartsTheHostWithTheIcon)
{
    const QString entry
        = QDir(destDir).filePath(QStringLiteral("usr/share/applications/") + kAppId + ".desktop");
    // Split so that whole lines are compared: an Exec line with an argument after addin-host would
    // not count as "Exec=addin-host".
    const QStringList lines = QString::fromUtf8(bytesOf(entry)).split(u'\n');
    for (const QString &line : {QStringLiteral("[Desktop Entry]"),
                                QStringLiteral("Type=Application"),
                                QStringLiteral("Name=Development Environment"),
                                QStringLiteral("Name[fr]=Environnement de développement"),
                                QStringLiteral("Comment[fr]=L'environnement de développement avec "
                                               "le complément de lancement de programmes Quelvar"),
                                QStringLiteral("Exec=addin-host"),
                                QStringLiteral("Icon=") + kAppId,
                                QStringLiteral("Categories=Development;"),
                                // The desktop shows it starting, and groups its windows by this.
                                QStringLiteral("StartupNotify=true"),
                                QStringLiteral("StartupWMClass=addin-host")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // Searching the desktop's menus for what it does finds it too.
    EXPECT_FALSE(
        lines.filter(QRegularExpression(QStringLiteral("^Keywords=.*launcher"))).isEmpty());

    const QString validator
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The checks above have run by now, so a missing validator leaves out just the validation, and
    // a failure already recorded still fails the test.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const Outcome validation = run(validator, {entry}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(validation.status, 0) << validation.out.toStdString() << validation.err.toStdString();
    // A status of zero is not enough: a hint or warning printed along with it fails too.
    EXPECT_EQ(validation.out + validation.err, QString());
}

// A software centre shows the French name and summary to a French user.
TEST_F(Installed, TheAppStreamFileNamesAndSumsUpQuelvarInFrenchToo)
{
    QFile file(
        QDir(destDir).filePath(QStringLiteral("usr/share/metainfo/") + kAppId + ".metainfo.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An element without a language gets a key that ends in a blank, as in "summary " looked up
    // below. Of two elements with the same key the later one stays.
    QMap<QString, QString> texts; // "element language" -> text
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString element = reader.name().toString();
        if (element != QLatin1String("name") && element != QLatin1String("summary"))
            continue;
        // Has to come before readElementText(), which moves the reader on to the end tag, where
        // the attributes are gone.
        const QString language = reader.attributes().value(QStringLiteral("xml:lang")).toString();
        texts.insert(element + u' ' + language, reader.readElementText());
    }
    // The loop ends on malformed XML too, as atEnd() is then true, so the texts may be incomplete.
    // A child element inside a name or summary is also reported here.
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(texts.value(QStringLiteral("name fr")), QStringLiteral("Quelvar"));
    EXPECT_EQ(texts.value(QStringLiteral("summary fr")),
              QStringLiteral("Complément de lancement de programmes pour un environnement de "
                             "développement"));
    EXPECT_EQ(texts.value(QStringLiteral("summary ")),
              QStringLiteral("Program launcher add-in for a development environment"));
}

TEST_F(Installed, ProgramsAndTheirPluginCarryNoRunPath)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    // The check has no substitute, so a missing readelf fails the test instead of skipping it.
    ASSERT_FALSE(readelf.isEmpty()) << "readelf (binutils) is needed";
    for (const QString &program :
         {QStringLiteral("usr/bin/quelvar"), QStringLiteral("usr/bin/addin-host"), kAddInLibrary}) {
        SCOPED_TRACE(program.toStdString());
        const Outcome dynamic = run(readelf,
                                    {QStringLiteral("--dynamic"), QDir(destDir).filePath(program)},
                                    QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(dynamic.status, 0) << dynamic.err.toStdString();
        // Shows that readelf did print a dynamic section; otherwise the absence checked next would
        // prove nothing.
        EXPECT_TRUE(dynamic.out.contains(QStringLiteral("(NEEDED)")));
        // The one text "PATH)" is found in both tags readelf can print, "(RPATH)" and "(RUNPATH)".
        EXPECT_FALSE(dynamic.out.contains(QStringLiteral("PATH)"))) << dynamic.out.toStdString();
    }
}

TEST_F(Installed, TheInstalledProgramsFindTheirCatalogues)
{
    // Before the environment is copied on the next line, which would otherwise keep the old PATH.
    useInstalledPath();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This run registers the add-in, so that the host has a class to load.
    ASSERT_EQ(run(QStringLiteral("quelvar"), {QStringLiteral("--quiet")}, environment).status, 0);
    // Tells an unset variable from an empty one, so that the guard restores exactly what was
    // there.
    const std::optional<QByteArray> savedLanguage
        = qEnvironmentVariableIsSet("LANGUAGE") ? std::optional(qgetenv("LANGUAGE")) : std::nullopt;
    // Runs when the test body is left, also through a failed assertion, so French does not leak
    // into later tests.
    const auto restoreLanguage = qScopeGuard([&] {
        if (savedLanguage)
            qputenv("LANGUAGE", *savedLanguage);
        else
            qunsetenv("LANGUAGE");
    });
    // Before LC_ALL and LANG, whatever locale the machine has.
    qputenv("LANGUAGE", "fr");

    // Created after LANGUAGE is set, so that the host and the add-in take it from their
    // environment.
    host = std::make_unique<HostSession>(
        QStringList{QStringLiteral("addin-host"), QStringLiteral("--script")});
    ASSERT_TRUE(host->started());
    ASSERT_EQ(host->send(kLoad), kLoaded);
    const QStringList menu = host->menu();
    // value() gives an empty string when the menu is shorter than expected, so the test fails here
    // instead of reading past the end.
    EXPECT_EQ(menu.value(0), QStringLiteral("1 &Gestionnaire de compléments...")) << "the host's";
    EXPECT_EQ(menu.value(2), QStringLiteral("2.1 <Maintenance de &Quelvar...>")) << "the add-in's";
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->closeAndWait(), 0);
}

TEST_F(Installed, AWholeSessionRunsFromTheInstalledProgramsOnly)
{
    useInstalledPath();
    // A program of the user's own, outside the build tree.
    const QString tool
        = copyRecorderTo(QDir(homeFolder()).filePath(QStringLiteral("tools/recorder")));
    // From here on the program's path goes into the settings. It lies in the home folder, so the
    // search for tree names at the end is not set off by the recorder itself.
    ASSERT_FALSE(tool.isEmpty());
    const QString record = armRecorder();

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const Outcome registered
        = run(QStringLiteral("quelvar"), {QStringLiteral("--quiet")}, environment);
    ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
    // Added after the registration and before the host loads the add-in, whose menu then has to
    // show it at once.
    const Outcome added = run(QStringLiteral("quelvar"),
                              {QStringLiteral("--add"), QStringLiteral("&Recorder"), tool},
                              environment);
    ASSERT_EQ(added.status, 0) << added.err.toStdString();

    host = std::make_unique<HostSession>(
        QStringList{QStringLiteral("addin-host"), QStringLiteral("--script")});
    ASSERT_TRUE(host->started());
    ASSERT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->menu(), menuWithPrograms({QStringLiteral("&Recorder")}));
    // The process that serves the add-in, not addin-host: the next check finds quelvar as its
    // executable. It has to be asked while the add-in is loaded.
    const qint64 addIn = host->pid();
    ASSERT_GT(addIn, 0);
    // On Linux this link leads to the file the process really runs, so a quelvar from elsewhere
    // would show, whatever PATH said.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(addIn)).symLinkTarget(),
              QDir(bin).filePath(QStringLiteral("quelvar")));
    // With one program added, 2.1 is that program; with none, the same place holds the maintenance
    // entry, as the catalogue test shows.
    EXPECT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));
    const std::optional<RecordedStart> start = waitForRecord(record);
    ASSERT_TRUE(start.has_value()) << "the program did not start";
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->closeAndWait(), 0);

    // Looked at after the host has closed, so what is written during unloading and exit is covered
    // too.
    for (const QString &written :
         {classRecord(),
          QDir(windowsFolder()).filePath(QStringLiteral("VB.INI")),
          QDir(configFolder()).filePath(QStringLiteral("Quelvar/settings.ini"))}) {
        SCOPED_TRACE(written.toStdString());
        ASSERT_TRUE(QFileInfo::exists(written));
        EXPECT_FALSE(namesATree(contentsOf(written)));
    }
}

// A build or a copy of quelvar with its plugin beside it loads that one, whatever plugin is
// installed where an install puts it: here a broken one, which would fail the start.
TEST_F(Installed, APluginBesideTheProgramWinsOverTheInstalledOne)
{
    const QString installedPlugin = QDir(destDir).filePath(kAddInLibrary);
    // Copied before the original is removed, as the good plugin has no other copy in this
    // installation. It now lies in the same folder as quelvar.
    ASSERT_TRUE(
        QFile::copy(installedPlugin, QDir(bin).filePath(QStringLiteral("quelvar-addin.so"))));
    ASSERT_TRUE(QFile::remove(installedPlugin));
    QFile broken(installedPlugin);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The twelve characters of the text and the line break make 13; a shorter count would mean a
    // partial write.
    ASSERT_EQ(broken.write("not a plugin\n"), 13);
    // Closing writes out the buffered bytes, so quelvar meets the broken file and not an empty
    // one.
    broken.close();

    const Outcome registered = run(QDir(bin).filePath(QStringLiteral("quelvar")),
                                   {QStringLiteral("--quiet")},
                                   QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(registered.status, 0) << registered.err.toStdString();
    // Trying the broken plugin first and then falling back with a warning would end with status
    // zero; the empty error output rules that out.
    EXPECT_EQ(registered.err, QString());
    EXPECT_TRUE(contentsOf(classRecord()).contains(QFile::encodeName(bin + "/quelvar")));
}

TEST_F(Installed, TheClassRecordNamesWhicheverQuelvarRanLast)
{
    const QString installed = QDir(bin).filePath(QStringLiteral("quelvar"));
    const QString built = builtProgram(QStringLiteral("quelvar"));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The alternation covers a first run without a record and a change in each direction, so a
    // record that is written once and then kept would fail.
    for (const QString &program : {built, installed, built, installed}) {
        SCOPED_TRACE(program.toStdString());
        ASSERT_EQ(run(program, {QStringLiteral("--quiet")}, environment).status, 0);
        const QByteArray text = contentsOf(classRecord());
        EXPECT_TRUE(text.contains(QFile::encodeName(program))) << text.toStdString();
        // The build tree has to be named after the built program ran and be gone after the
        // installed one, so a path left over from the run before fails as well.
        EXPECT_EQ(text.contains(kBuildTree), program == built) << text.toStdString();
    }
}

// A user's first run: installed under a prefix of its own, never started by hand, Quelvar is
// offered by the host through XDG_DATA_DIRS and loads from where it was installed.
TEST(InstalledElsewhere, TheHostOffersAndLoadsQuelvarBeforeAnyoneRanIt)
{
    const QString prefix = QDir(scratchFolder()).filePath(QStringLiteral("opt/quelvar"));
    const Outcome install = installBuildTreeUnder(prefix);
    ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
    // Declared before the host, so the variable outlives the session. It names just this prefix's
    // share folder, which keeps classes installed on the machine out of the list.
    const ScopedVariable dataDirs("XDG_DATA_DIRS",
                                  QFile::encodeName(prefix + QStringLiteral("/share")));
    // With a record of the user's own, the host could find the class without XDG_DATA_DIRS and the
    // test would show nothing.
    ASSERT_FALSE(QFileInfo::exists(classRecord())) << "the user has a record already";

    std::unique_ptr<HostSession> host;
    // Does the work of the fixture's TearDown(), which a plain TEST lacks. Declared after host, it
    // runs before host is destroyed, also when an assertion leaves the test early.
    const auto end = qScopeGuard([&host] { endSession(host); });
    // Started by its full path, as PATH is left unchanged here and may lead to another addin-host.
    host = std::make_unique<HostSession>(
        QStringList{prefix + QStringLiteral("/bin/addin-host"), QStringLiteral("--script")});
    ASSERT_TRUE(host->started());
    // The whole list is compared: one row, not yet loaded, and nothing beside it.
    EXPECT_EQ(host->rows(QStringLiteral("addins")),
              QStringList{QStringLiteral("Quelvar.QuelvarClass unloaded Quelvar - A Launcher "
                                         "Utility Add-In for VB4")});
    ASSERT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->menu(), menuWithPrograms({}));
    const qint64 addIn = host->pid();
    ASSERT_GT(addIn, 0);
    // The add-in has to run from the chosen prefix, although the tree was configured with another
    // one.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(addIn)).symLinkTarget(),
              prefix + QStringLiteral("/bin/quelvar"));
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->closeAndWait(), 0);
}

} // namespace
} // namespace quelvar::test
