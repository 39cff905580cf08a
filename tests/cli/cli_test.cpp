// The command lines of the two programs: the standard options without a display, what quelvar
// says when started by hand, the program list from a terminal, and the home folder as the one
// place a relative program path counts from.

#include "withoutdisplay.h"

#include "automation/protocol.h"
#include "files/settings.h"
#include "files/settingsrules.h"
#include "store/programstore.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"
#include "support/recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace quelvar::test {
namespace {

// Built with AddressSanitizer (gcc says so in a macro, clang in a feature).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

using Outcome = ProgramRun;

QString vbIni()
{
    return QDir(windowsFolder()).filePath(QStringLiteral("VB.INI"));
}

// Reads the variable on each call, so the path follows a test that changes it. Whether this file
// and VB.INI exist is how the tests tell if quelvar registered itself.
QString classRecord()
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME"))
        .filePath(QStringLiteral("quelvar/classes/Quelvar.QuelvarClass.ini"));
}

QString settingsFile()
{
    return files::settingsFilePath(QStringLiteral("Quelvar"));
}

// A file that cannot be opened gives "(missing)", which keeps it apart from an empty file, whose
// result has no bytes.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Makes the parent folders first and replaces old contents. The result of mkpath is not needed,
// since a missing folder makes the open fail. The file is closed when the function returns, so a
// program started afterwards sees the bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// A store that cannot be read looks the same as an empty one here, so tests that must tell them
// apart compare the file's bytes or quelvar's error.
QList<store::ProgramEntry> stored()
{
    return store::readAllPrograms().value_or(QList<store::ProgramEntry>());
}

TEST(CommandLine, StandardOptionsNeedNoDisplay)
{
    struct Case
    {
        const char *program;
        QStringList arguments;
        int status;
        QString outStart; // what standard output begins with
    };
    const Case cases[] = {
        {"quelvar", {"--help"}, 0, "Usage: quelvar [--quiet]\n"},
        {"quelvar", {"-h"}, 0, "Usage: quelvar [--quiet]\n"},
        {"quelvar", {"--version"}, 0, "Quelvar 1.0.0\n"},
        {"addin-host", {"--help"}, 0, "Usage: addin-host [--script] [--load PROGID]...\n"},
        {"addin-host", {"--version"}, 0, "addin-host 1.0.0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.program, c.arguments.join(u' ')).toStdString());
        const Outcome outcome = runWithoutDisplay(QLatin1String(c.program), c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err.toStdString();
        // Only the beginning is compared, so the option descriptions after the usage line can
        // change freely.
        EXPECT_TRUE(outcome.out.startsWith(c.outStart)) << outcome.out.toStdString();
        // Standard error must stay empty: a complaint about the missing display would show up
        // here.
        EXPECT_EQ(outcome.err, QString());
    }
    // None of them registered anything.
    EXPECT_FALSE(QFileInfo::exists(vbIni()));
    EXPECT_FALSE(QFileInfo::exists(classRecord()));
}

// The usage shows every form the program takes, one a line, and --help explains each option.
TEST(CommandLine, UsageShowsWhatIsAccepted)
{
    const Outcome help = quelvar({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: quelvar [--quiet]\n"
                                                   "       quelvar --list\n"
                                                   "       quelvar --add CAPTION COMMAND-LINE\n"
                                                   "       quelvar --add CAPTION -- PROGRAM "
                                                   "[ARGUMENT]...\n"
                                                   "       quelvar --delete CAPTION\n")))
        << help.out.toStdString();
    EXPECT_FALSE(help.out.contains(QStringLiteral("[options]"))) << help.out.toStdString();
}

// A wrong command line is one line that names the program and what is wrong, then where the help
// is; nothing is done.
TEST(CommandLine, AWrongCommandLineSaysWhatInOneLineAndWhereTheHelpIs)
{
    struct Case
    {
        const char *program;
        QStringList arguments;
        QString error;
    };
    const Case cases[] = {
        {"quelvar", {"--bogus"}, "Unknown option 'bogus'."},
        {"quelvar", {"stray"}, "Unexpected argument 'stray'."},
        {"quelvar", {"--list", "--delete", "x"}, "--list, --add and --delete go one at a time."},
        {"quelvar", {"--add", "caption"}, "--add needs a command line after its caption."},
        // The words of a command line given as words of quelvar's own: an option of the program
        // is no option of quelvar, nor one of Qt's it would take (-name takes a value).
        {"quelvar",
         {"--add", "caption", "/bin/true", "more"},
         "--add takes the command line as one argument: quote it ('/bin/true more'), or give it "
         "after --: quelvar --add CAPTION -- /bin/true more"},
        {"quelvar",
         {"--add", "Edit", "vi", "-R", "/etc/hosts"},
         "--add takes the command line as one argument: quote it ('vi -R /etc/hosts'), or give it "
         "after --: quelvar --add CAPTION -- vi -R /etc/hosts"},
        {"quelvar",
         {"--add=Edit", "xterm", "-name", "x"},
         "--add takes the command line as one argument: quote it ('xterm -name x'), or give it "
         "after --: quelvar --add CAPTION -- xterm -name x"},
        {"quelvar",
         {"--add", "Edit", "vim", "-v"},
         "--add takes the command line as one argument: quote it ('vim -v'), or give it "
         "after --: quelvar --add CAPTION -- vim -v"},
        {"quelvar", {"--add", "caption", "--"}, "--add needs a command line after its caption."},
        {"quelvar",
         {"--add", "One", "/bin/true", "--add", "Two", "/bin/false"},
         "--add adds one program at a time."},
        {"quelvar",
         {"--delete", "One", "--delete", "Two"},
         "--delete deletes one program at a time."},
        {"quelvar", {"--delete"}, "Missing value after '--delete'."},
        {"addin-host", {"--bogus"}, "Unknown option 'bogus'."},
        {"addin-host", {"--script", "stray"}, "Unexpected argument 'stray'."},
        {"addin-host", {"--load"}, "Missing value after '--load'."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.program, c.arguments.join(u' ')).toStdString());
        const Outcome outcome = runWithoutDisplay(QLatin1String(c.program), c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(outcome.err,
                  QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(c.program, c.error));
    }
    EXPECT_FALSE(QFileInfo::exists(vbIni()));
    EXPECT_FALSE(QFileInfo::exists(classRecord()));
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST(CommandLine, HostWithoutScriptOrDisplaySaysSoInOneLine)
{
    const Outcome outcome = runWithoutDisplay(QStringLiteral("addin-host"), {});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, QString());
    // One line break means one line. The exact wording is left open; the checks below ask for the
    // program's name in front and for the option that works without a display.
    EXPECT_EQ(outcome.err.count(u'\n'), 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("addin-host: ")))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("--script"))) << outcome.err.toStdString();
}

TEST(CommandLine, QuelvarByHandSaysWhatItRegistered)
{
    const Outcome said = quelvar({});
    ASSERT_EQ(said.status, 0) << said.err.toStdString();
    EXPECT_EQ(said.err, QString());
    EXPECT_EQ(said.out.count(u'\n'), 1);
    for (const QString &part :
         {vbIni(), classRecord(), QStringLiteral("addin-host --load Quelvar.QuelvarClass")})
        EXPECT_TRUE(said.out.contains(part))
            << part.toStdString() << " in " << said.out.toStdString();
    // The whole file is compared, so the run must have created it with this one section and entry
    // and nothing else.
    EXPECT_EQ(bytesOf(vbIni()), QByteArray("[Add-Ins32]\nQuelvar.QuelvarClass=0\n"));
    // The record must hold the full path of the quelvar that was run, since that is the program to
    // be started for the class.
    EXPECT_TRUE(bytesOf(classRecord()).contains(builtProgram(QStringLiteral("quelvar")).toUtf8()));

    // A second run, over the registration the first one left, must succeed as well and print
    // nothing.
    const Outcome quiet = quelvar({QStringLiteral("--quiet")});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, QString());
    EXPECT_EQ(quiet.err, QString());
}

TEST(CommandLine, QuelvarByHandThatCannotRegisterFailsWithOneLine)
{
    struct Case
    {
        const char *what;
        const char *variable; // made to name a file, so that nothing can be written below it
    };
    // One variable is broken at a time while the other keeps its working folder, so each of the
    // two writes is seen to fail by itself.
    const Case cases[] = {
        {"VB.INI cannot be written", "WINDIR"},
        {"the class record cannot be written", "XDG_DATA_HOME"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray saved = qgetenv(c.variable);
        // Naming the file after the variable gives each case its own blocker in the scratch
        // folder.
        const QString blocker = QDir(scratchFolder()).filePath(QLatin1String(c.variable));
        ASSERT_TRUE(writeFile(blocker, "not a folder"));
        qputenv(c.variable, QFile::encodeName(blocker));

        const Outcome outcome = quelvar({});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(outcome.err.count(u'\n'), 1) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("quelvar: ")))
            << outcome.err.toStdString();
        // The blocking file must be neither overwritten nor replaced by a folder.
        EXPECT_EQ(bytesOf(blocker), QByteArray("not a folder"));

        // Put back before the next case: with WINDIR still blocked, the second case could fail on
        // VB.INI and never reach the class record.
        qputenv(c.variable, saved);
    }
}

TEST(CommandLine, ProgramListFromATerminal)
{
    const QString tool = copyRecorderTo(QDir(homeFolder()).filePath(QStringLiteral("bin/tool")));
    ASSERT_FALSE(tool.isEmpty());
    struct Step
    {
        QStringList arguments;
        int status;
        QString out;
        QString err;
        QList<store::ProgramEntry> afterwards;
    };
    // Captions whose order is the same by code unit and by collation.
    const store::ProgramEntry toolEntry{QStringLiteral("&Tool"), tool};
    const store::ProgramEntry beta{QStringLiteral(" Beta "), tool};
    const store::ProgramEntry odd{QStringLiteral("z\tb\\c"), QStringLiteral("~/bin/tool")};
    const store::ProgramEntry withArguments{QStringLiteral("&Args"), tool + " --x \"two words\""};
    const QString folder = QDir(homeFolder()).filePath(QStringLiteral("bin"));
    const Step steps[] = {
        {{"--list"}, 0, "", "", {}},
        {{"--add", "&Tool", tool}, 0, "", "", {toolEntry}},
        {{"--add", "   ", tool}, 1, "", "quelvar: Caption Must be entered\n", {toolEntry}},
        {{"--add", "Name", "  "}, 1, "", "quelvar: Program Name must be entered\n", {toolEntry}},
        {{"--add", "", ""}, 1, "", "quelvar: Program Name must be entered\n", {toolEntry}},
        {{"--add", "Gone", "/no/such/program"},
         1,
         "",
         "quelvar: Program does not exist\n",
         {toolEntry}},
        {{"--add", QString(4097, u'c'), tool},
         1,
         "",
         "quelvar: The caption is 4097 characters long: a menu entry takes at most 4096\n",
         {toolEntry}},
        // The dialog's check: what a click can start, arguments and all; a folder says so.
        {{"--add", "&Args", tool + " --x \"two words\""}, 0, "", "", {withArguments, toolEntry}},
        {{"--delete", "&Args"}, 0, "", "", {toolEntry}},
        {{"--add", "Folder", folder + " -x"},
         1,
         "",
         "quelvar: \"" + folder + "\" is a folder, not a program (command line: " + folder
             + " -x)\n",
         {toolEntry}},
        {{"--add", " Beta ", tool}, 0, "", "", {beta, toolEntry}},
        // The home folder as a shell writes it, stored as typed.
        {{"--add", "z\tb\\c", "~/bin/tool"}, 0, "", "", {beta, toolEntry, odd}},
        {{"--list"},
         0,
         " Beta \t" + tool + "\n&Tool\t" + tool + "\nz\\tb\\\\c\t~/bin/tool\n",
         "",
         {beta, toolEntry, odd}},
        {{"--delete", "&tool"},
         1,
         "",
         "quelvar: No program has the caption &tool\n",
         {beta, toolEntry, odd}},
        // An empty caption is as little stored as a blank one.
        {{"--delete", ""}, 1, "", "quelvar: No program has the caption \n", {beta, toolEntry, odd}},
        {{"--delete", " "},
         1,
         "",
         "quelvar: No program has the caption  \n",
         {beta, toolEntry, odd}},
        {{"--delete", "&Tool"}, 0, "", "", {beta, odd}},
        {{"--delete", " Beta "}, 0, "", "", {odd}},
        {{"--delete", "z\tb\\c"}, 0, "", "", {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.arguments.join(u' ').toStdString());
        const Outcome outcome = quelvar(step.arguments);
        EXPECT_EQ(outcome.status, step.status);
        EXPECT_EQ(outcome.out, step.out);
        EXPECT_EQ(outcome.err, step.err);
        EXPECT_EQ(stored(), step.afterwards);
    }
    // Managing the list registers nothing.
    EXPECT_FALSE(QFileInfo::exists(vbIni()));
    EXPECT_FALSE(QFileInfo::exists(classRecord()));
}

// An argument that is no UTF-8 is refused, naming it, and nothing is stored: decoded, each byte
// that is none would be stored as U+FFFD, and name another caption or program than the one given.
TEST(CommandLine, AnArgumentThatIsNoUtf8IsRefusedNamingIt)
{
    struct Case
    {
        const char *arguments; // as the shell gives them, printf making the bytes
        QString err;           // the first line of standard error
    };
    const Case cases[] = {
        {R"x(--add "$(printf 'caf\351')" /bin/true)x",
         R"x(quelvar: Argument 2 is not valid UTF-8: "caf\xE9")x"},
        {R"x(--add Tool "$(printf '/bin/tru\377')")x",
         R"x(quelvar: Argument 3 is not valid UTF-8: "/bin/tru\xFF")x"},
        // An overlong form of "/", and a surrogate encoded in UTF-8.
        {R"x(--delete "$(printf '\300\257')")x",
         R"x(quelvar: Argument 2 is not valid UTF-8: "\xC0\xAF")x"},
        {R"x(--add "$(printf '\355\240\200')" /bin/true)x",
         R"x(quelvar: Argument 2 is not valid UTF-8: "\xED\xA0\x80")x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = runProgram(QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"),
                                            QStringLiteral("exec \"$0\" ") + c.arguments,
                                            builtProgram(QStringLiteral("quelvar"))},
                                           QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.section(u'\n', 0, 0), c.err) << outcome.err.toStdString();
        EXPECT_EQ(stored(), QList<store::ProgramEntry>());
    }
    // Valid UTF-8 beyond ASCII is taken as it is.
    const Outcome valid
        = runProgram(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral(R"x(exec "$0" --add "$(printf 'caf\303\251')" /bin/true)x"),
                      builtProgram(QStringLiteral("quelvar"))},
                     QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(valid.status, 0) << valid.err.toStdString();
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{QStringLiteral("café"), "/bin/true"}}));
}

TEST(CommandLine, MessagesAreInTheUsersLanguageAndTheListAsStored)
{
    const QString tool = copyRecorderTo(QDir(homeFolder()).filePath(QStringLiteral("bin/tool")));
    ASSERT_FALSE(tool.isEmpty());
    QProcessEnvironment french = QProcessEnvironment::systemEnvironment();
    // Without the display variables quelvar has to manage in the terminal alone. LC_ALL overrides
    // the other locale settings, so an inherited value could compete with the French one.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL"})
        french.remove(QLatin1String(variable));
    french.insert(QStringLiteral("LANGUAGE"), QStringLiteral("fr"));
    // The French environment goes to the child process only; the variables of the test process
    // stay as they are.
    const auto quelvarInFrench = [&](const QStringList &arguments) {
        return runProgram(builtProgram(QStringLiteral("quelvar")), arguments, french);
    };
    struct Case
    {
        QStringList arguments;
        int status;
        QString out;
        QString err;
    };
    // The cases share one store. Deleting "&outil" fails on its case, so "&Outil" is still there
    // for --list, which prints it untranslated.
    const Case cases[] = {
        {{"--add", "&Outil", tool}, 0, "", ""},
        {{"--add", "Nom", "  "}, 1, "", "quelvar: Le nom du programme doit être saisi\n"},
        {{"--add", "Parti", "/no/such/program"}, 1, "", "quelvar: Le programme n'existe pas\n"},
        {{"--delete", "&outil"}, 1, "", "quelvar: Aucun programme n'a le libellé &outil\n"},
        // Data for scripts: as stored, in every language.
        {{"--list"}, 0, "&Outil\t" + tool + "\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = quelvarInFrench(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// gettext's rule: under the C or POSIX locale LANGUAGE counts for nothing, and the locale for
// messages is LC_ALL, else LC_MESSAGES, else LANG (C when none is set). C.UTF-8 is no C locale.
TEST(CommandLine, LanguageCountsOnlyOutsideTheCLocale)
{
    struct Case
    {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        bool french;
    };
    const Case cases[] = {
        {"C", nullptr, nullptr, false},
        {"POSIX", nullptr, nullptr, false},
        {"C", "fr_FR.UTF-8", "fr_FR.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {nullptr, "POSIX", "C.UTF-8", false},
        {nullptr, nullptr, "C", false},
        {"", "C", "C.UTF-8", false},
        {"C.UTF-8", nullptr, nullptr, true},
        {nullptr, "C.UTF-8", "C", true},
        {nullptr, nullptr, "en_US.UTF-8", true},
    };
    const QString english = QStringLiteral("quelvar: Program Name must be entered\n");
    const QString french = QStringLiteral("quelvar: Le nom du programme doit être saisi\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("LC_ALL=%1 LC_MESSAGES=%2 LANG=%3")
                         .arg(c.lcAll ? c.lcAll : "(unset)",
                              c.lcMessages ? c.lcMessages : "(unset)",
                              c.lang ? c.lang : "(unset)")
                         .toStdString());
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("fr"));
        const std::pair<const char *, const char *> variables[]
            = {{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        for (const auto &[name, value] : variables) {
            if (value)
                environment.insert(QLatin1String(name), QLatin1String(value));
            else
                environment.remove(QLatin1String(name));
        }
        const Outcome outcome
            = runProgram(builtProgram(QStringLiteral("quelvar")),
                         {QStringLiteral("--add"), QStringLiteral("Name"), QStringLiteral("  ")},
                         environment);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, c.french ? french : english);
    }
}

TEST(CommandLine, ListEscapesLineBreaksAndNulSoEveryEntryIsOneWholeLine)
{
    const QChar nul(0);
    store::saveProgram({QStringLiteral("two\nlines\r"), QStringLiteral("/bin/true\\x\ty")});
    // A NUL would end the text of a reader that takes C strings, and the list with it.
    store::saveProgram({QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("/bin/0")});
    store::saveProgram({QStringLiteral("after"), QStringLiteral("/bin/true")});
    // A command line with a NUL is no program: written by hand, it is passed over, named once.
    QFile list(settingsFile());
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write(QByteArray("Nul=/bin/true \0 0\n", 18));
    list.close();
    const Outcome outcome = quelvar({QStringLiteral("--list")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              QStringLiteral("a\\0b\t/bin/0\n"
                             "after\t/bin/true\n"
                             "two\\nlines\\r\t/bin/true\\\\x\\ty\n"));
    EXPECT_EQ(outcome.err,
              QStringLiteral("quelvar: The program \"Nul\" in %1 is passed over. The command line "
                             "holds a NUL character, which would cut off what follows it.\n")
                  .arg(settingsFile()));
}

// A row as --list prints it, written out from its table: the five characters that would break
// a row into more fields or lines, or end it for a reader of C strings, escaped.
QString listedRow(const store::ProgramEntry &entry)
{
    static const std::pair<QChar, QLatin1String> table[] = {
        {u'\\', QLatin1String("\\\\")},
        {u'\t', QLatin1String("\\t")},
        {u'\n', QLatin1String("\\n")},
        {u'\r', QLatin1String("\\r")},
        {QChar(0), QLatin1String("\\0")},
    };
    const auto escaped = [](const QString &text) {
        QString out;
        for (const QChar c : text) {
            const auto *escape = std::find_if(
                std::begin(table), std::end(table), [c](const auto &e) { return e.first == c; });
            if (escape == std::end(table))
                out += c;
            else
                out += escape->second;
        }
        return out;
    };
    return escaped(entry.caption) + u'\t' + escaped(entry.command);
}

// A long list goes out in many blocks, its captions ordered from their bytes where they spell
// no escape: captions that differ only in case or accents, beyond ASCII and beyond the basic
// plane, spelled with escapes in the file, and long command lines with characters to escape
// anywhere in them.
// In the C locale and in a collating one --list prints every program the store reads, in its
// order, each row as the table has it.
TEST(CommandLine, ListOfALongListIsTheStoresInEveryLocale)
{
    const QString words[] = {"Editor",
                             "editor",
                             "EDITOR",
                             "Éditeur",
                             "éditeur",
                             "école",
                             "Ecole",
                             "Zebra",
                             "zebra",
                             "日本",
                             "\U0001D538x",
                             "\U00010400",
                             "\U00010428",
                             "a\tb",
                             "back\\slash",
                             "line\nfeed\r",
                             " blank",
                             "100%",
                             "a=b"};
    constexpr int kWords = int(std::size(words));
    constexpr int kPrograms = 3000;
    QByteArray bytes = "[Programs]\n";
    for (int j = 0; j < kPrograms; ++j) {
        // Scrambled (7919 is prime to kPrograms), so that the file's order is no sorted one; each
        // word with each number once, so that captions differing only in case come in sets.
        const int i = (j * 7919) % kPrograms;
        const QString caption = words[i % kWords] + u' ' + QString::number(i / kWords);
        // A character to escape at every place of a long run, the last one too.
        QString run(600, u'o');
        run[i % run.size()] = i % 2 == 0 ? u'\t' : u'\\';
        const QString command = QStringLiteral("/bin/tool-%1 --dir C:\\a\\b\t--x ").arg(i) + run;
        bytes += files::settingsKeyText(caption) + '=' + command.toUtf8() + '\n';
    }
    ASSERT_TRUE(writeFile(settingsFile(), bytes));

    const QLocale before;
    for (const char *name : {"C.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(name);
        const QString locale = QString::fromLatin1(name);
        QLocale::setDefault(locale.startsWith(u'C') ? QLocale::c() : QLocale(locale));
        QStringList expected;
        const auto programs = store::readAllPrograms();
        ASSERT_TRUE(programs);
        for (const store::ProgramEntry &entry : *programs)
            expected.append(listedRow(entry));
        ASSERT_EQ(expected.size(), kPrograms);

        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        const Outcome outcome = runProgram(
            builtProgram(QStringLiteral("quelvar")), {QStringLiteral("--list")}, environment);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, QString());
        ASSERT_TRUE(outcome.out.endsWith(u'\n'));
        const QStringList rows = outcome.out.chopped(1).split(u'\n');
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows.at(i), expected.at(i)) << "row " << i;
    }
    QLocale::setDefault(before);
}

// The libraries a program names for the dynamic loader (DT_NEEDED), as readelf lists them.
QStringList neededLibraries(const QString &program)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    EXPECT_FALSE(readelf.isEmpty()) << "readelf (binutils) is needed";
    const Outcome dynamic = runProgram(
        readelf, {QStringLiteral("--dynamic"), program}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(dynamic.status, 0) << dynamic.err.toStdString();
    static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    QStringList libraries;
    for (auto it = needed.globalMatch(dynamic.out); it.hasNext();)
        libraries.append(it.next().captured(1));
    return libraries;
}

// Where the executable cannot know its own path (no /proc: a container, an unmounted /proc), the
// plugin is looked for only where the build installs it: never relative to the current folder,
// the home folder by then, where anyone's quelvar-addin.so could lie.
TEST(CommandLine, WithoutProcThePluginIsLookedForOnlyWhereItIsInstalled)
{
    if (geteuid() != 0
        || runProgram(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("true")},
                      environmentWithoutDisplay())
                   .status
               != 0)
        GTEST_SKIP() << "hiding /proc needs a mount namespace of its own (root)";
    if (kSanitized)
        GTEST_SKIP()
            << "a sanitizer reads its options from /proc, and its leak check fails without";
    const QString planted = QDir(homeFolder()).filePath(QStringLiteral("quelvar-addin.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BUILD_DIR "/quelvar-addin.so"), planted));

    const Outcome outcome = runProgram(
        QStringLiteral("unshare"),
        {QStringLiteral("--mount"),
         QStringLiteral("--propagation"),
         QStringLiteral("private"),
         QStringLiteral("sh"),
         QStringLiteral("-c"),
         QStringLiteral(R"(mount -t tmpfs none /proc && cd "$HOME" && exec "$0" --quiet)"),
         builtProgram(QStringLiteral("quelvar"))},
        environmentWithoutDisplay());
    EXPECT_EQ(outcome.status, 1);
    static const QRegularExpression cannotLoad(
        QStringLiteral("^quelvar: cannot load (/\\S+/quelvar-addin\\.so): .+\n$"));
    const QRegularExpressionMatch match = cannotLoad.match(outcome.err);
    ASSERT_TRUE(match.hasMatch()) << outcome.err.toStdString();
    EXPECT_NE(match.captured(1), planted);
    EXPECT_FALSE(match.captured(1).startsWith(homeFolder())) << match.captured(1).toStdString();
    // The planted plugin did not run: nothing is registered.
    EXPECT_FALSE(QFileInfo::exists(vbIni()));
    EXPECT_FALSE(QFileInfo::exists(classRecord()));
}

// The terminal commands are the executable's alone: it names QtCore and none of the GUI or D-Bus
// libraries, and a copy without its plugin still does them. What needs the plugin says in one
// line that it cannot be loaded, and does nothing.
TEST(CommandLine, TerminalCommandsNeedNeitherThePluginNorTheGuiLibraries)
{
    const QStringList needed = neededLibraries(builtProgram(QStringLiteral("quelvar")));
    EXPECT_FALSE(needed.filter(QStringLiteral("libQt6Core.so")).isEmpty())
        << needed.join(u' ').toStdString();
    for (const QString &library : {QStringLiteral("libQt6Widgets"),
                                   QStringLiteral("libQt6Gui"),
                                   QStringLiteral("libQt6DBus")})
        EXPECT_TRUE(needed.filter(library).isEmpty()) << needed.join(u' ').toStdString();

    const QString alone = QDir(scratchFolder()).filePath(QStringLiteral("alone/quelvar"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(alone).absolutePath()));
    ASSERT_TRUE(QFile::copy(builtProgram(QStringLiteral("quelvar")), alone));
    store::saveProgram({QStringLiteral("&Editor"), QStringLiteral("/bin/true")});

    static const QRegularExpression cannotLoad(
        QStringLiteral("^quelvar: cannot load /\\S+/quelvar-addin\\.so: .+\n$"));
    struct Case
    {
        QStringList arguments;
        bool startedByHost;
        int status;
        QString out; // none of them writes to standard error but the plugin's line
        bool pluginMissing;
    };
    const Case cases[] = {
        {{"--list"}, false, 0, "&Editor\t/bin/true\n", false},
        {{"--add", "Other", "/bin/false"}, false, 0, "", false},
        {{"--delete", "Other"}, false, 0, "", false},
        {{"--version"}, false, 0, "Quelvar 1.0.0\n", false},
        {{}, false, 1, "", true},
        {{"--quiet"}, false, 1, "", true},
        {{}, true, 1, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 by %2")
                         .arg(c.arguments.join(u' '), c.startedByHost ? "a host" : "hand")
                         .toStdString());
        QProcessEnvironment environment = environmentWithoutDisplay();
        if (c.startedByHost)
            environment.insert(QLatin1String(automation::kAddressVariable),
                               QStringLiteral("unix:path=") + scratchFolder() + "/no-host");
        const Outcome outcome = runProgram(alone, c.arguments, environment);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        if (c.pluginMissing)
            EXPECT_TRUE(cannotLoad.match(outcome.err).hasMatch()) << outcome.err.toStdString();
        else
            EXPECT_EQ(outcome.err, QString());
    }
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{"&Editor", "/bin/true"}}));
    EXPECT_FALSE(QFileInfo::exists(vbIni()));
    EXPECT_FALSE(QFileInfo::exists(classRecord()));
}

// Output that cannot be written is an error, never a silent success: a script that pipes the
// list into a full disk learns it from the status.
TEST(CommandLine, OutputThatCannotBeWrittenIsAnErrorOfBothPrograms)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "no /dev/full here";
    ASSERT_EQ(runQuelvarOnce(), 0) << "build/quelvar did not register";
    store::saveProgram({QStringLiteral("Tool"), QStringLiteral("/bin/true")});
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    struct Case
    {
        const char *program;
        QStringList arguments;
        QByteArray input;
        int status;
    };
    const Case cases[] = {
        {"quelvar", {"--list"}, {}, 1},
        {"quelvar", {"--help"}, {}, 1},
        {"quelvar", {"--version"}, {}, 1},
        {"quelvar", {}, {}, 1},          // the registration line
        {"quelvar", {"--quiet"}, {}, 0}, // nothing to write
        {"addin-host", {"--help"}, {}, 1},
        {"addin-host", {"--version"}, {}, 1},
        {"addin-host", {"--script"}, "pid Nothing\n", 1},
        // The add-in loaded is unloaded as at "quit"; the commands after the failed line are not
        // run.
        {"addin-host", {"--script"}, "load " + QByteArray(kQuelvarProgId) + "\nmenu\nmenu\n", 1},
        {"addin-host", {"--script"}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.program + (u' ' + c.arguments.join(u' '))).toStdString());
        QProcess process;
        process.setProcessEnvironment(environmentWithoutDisplay());
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(builtProgram(QLatin1String(c.program)), c.arguments);
        process.write(c.input);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(kPatienceMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(said,
                  c.status == 0 ? QString()
                                : QLatin1String(c.program) + QStringLiteral(": write error: ")
                                      + reason + u'\n');
    }
    // Only the listing failed: the list is as it was.
    EXPECT_EQ(stored(),
              (QList<store::ProgramEntry>{{QStringLiteral("Tool"), QStringLiteral("/bin/true")}}));
}

// Started with 0, 1 or 2 closed, neither program lets a file it opens take that number: a closed
// input reads as empty, and output to a closed one fails, said as GNU programs say it.
TEST(CommandLine, AClosedStandardDescriptorIsTakenByNoFile)
{
    ASSERT_EQ(runQuelvarOnce(), 0) << "build/quelvar did not register";
    // Exactly as long as an event descriptor's counter: written into Qt's, it passed for written.
    const QByteArray row = "ed\ted s\n";
    ASSERT_EQ(row.size(), 8);
    store::saveProgram({QStringLiteral("ed"), QStringLiteral("ed s")});
    const QString badDescriptor = QString::fromLocal8Bit(std::strerror(EBADF));
    struct Case
    {
        const char *program;
        QStringList arguments;
        QByteArray input;
        int closed;
        int status;
        QByteArray out;
    };
    const Case cases[] = {
        {"quelvar", {"--list"}, {}, 0, 0, row},
        {"quelvar", {"--list"}, {}, 1, 1, {}},
        {"quelvar", {"--list"}, {}, 2, 0, row},
        {"quelvar", {}, {}, 1, 1, {}}, // the registration line, from the plugin's copy of the layer
        {"addin-host", {"--script"}, {}, 0, 0, {}}, // no commands
        {"addin-host", {"--script"}, "menu\n", 1, 1, {}},
        {"addin-host", {"--script"}, "menu\n", 2, 0, "1 &Add-In Manager...\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program + (u' ' + c.arguments.join(u' ')).toStdString() + " with "
                     + std::to_string(c.closed) + " closed");
        QProcess process;
        process.setProcessEnvironment(environmentWithoutDisplay());
        const int closed = c.closed;
        process.setChildProcessModifier([closed] { ::close(closed); });
        process.start(builtProgram(QLatin1String(c.program)), c.arguments);
        ASSERT_TRUE(process.waitForStarted(kPatienceMs));
        process.write(c.input);
        QByteArray out;
        if (!c.out.isEmpty() && QLatin1String(c.program) == QLatin1String("addin-host")) {
            // Still running, waiting for the next command: what holds the number now.
            while (!out.endsWith('\n') && process.waitForReadyRead(kPatienceMs))
                out += process.readAllStandardOutput();
            EXPECT_EQ(
                QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(process.processId()).arg(closed))
                    .symLinkTarget(),
                QStringLiteral("/dev/null"));
        }
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(kPatienceMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        EXPECT_EQ(out + process.readAllStandardOutput(), c.out);
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()),
                  c.closed == 1 ? QLatin1String(c.program) + QStringLiteral(": write error: ")
                                      + badDescriptor + u'\n'
                                : QString());
    }
}

TEST(CommandLine, StoreErrorsAreReportedAndTheFileStays)
{
    struct Case
    {
        const char *what;
        QStringList arguments;
    };
    // A program that exists, so that --add passes its own check and gets as far as the store.
    const QString tool = copyRecorderTo(QDir(homeFolder()).filePath(QStringLiteral("tool")));
    const QByteArray file = "[Programs]\nOne=/bin/true\nnot a setting\n";
    const Case cases[] = {
        {"on add", {"--add", "Two", tool}},
        {"on delete", {"--delete", "One"}},
    };
    ASSERT_TRUE(writeFile(settingsFile(), file));
    // A folder stands at the lock file's path, so the lock file cannot be created there. It comes
    // after writeFile, which makes the parent folder.
    ASSERT_TRUE(QDir().mkpath(settingsFile() + QStringLiteral(".lock"))); // never to be taken
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = quelvar(c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(outcome.err.count(u'\n'), 1) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("quelvar: ")))
            << outcome.err.toStdString();
        // The lock's path begins with the settings path, so a message that names either file
        // passes.
        EXPECT_TRUE(outcome.err.contains(settingsFile())) << outcome.err.toStdString();
        // Byte for byte, including the line that is not a setting: a change that fails must not
        // leave a partly rewritten file.
        EXPECT_EQ(bytesOf(settingsFile()), file);
    }
}

// A store folder its user cannot search is an error naming it, not an empty list that would look
// like a fresh user's. Tests run as root, whom the folder's mode does not stop: setpriv takes the
// capabilities that would override it away from quelvar.
TEST(CommandLine, AStoreFolderThatCannotBeSearchedIsAnErrorNotAnEmptyList)
{
    const QString setpriv = QStringLiteral("/usr/bin/setpriv");
    if (!QFileInfo(setpriv).isExecutable())
        GTEST_SKIP() << "no setpriv here";
    // Creates the store folder and gives it an entry, so an empty list would plainly be wrong.
    store::saveProgram({QStringLiteral("Editor"), QStringLiteral("/usr/bin/vi")});
    const QString folder = QFileInfo(settingsFile()).absolutePath();
    // No permission for anyone, the owner included. Without search permission on the folder, the
    // settings file in it cannot even be looked up.
    ASSERT_TRUE(QFile::setPermissions(folder, {}));
    // The first capability overrides permission checks on files, the second those for reading
    // files and searching folders. The minus sign makes setpriv drop them.
    const QString dropped = QStringLiteral("-dac_override,-dac_read_search");
    for (const QStringList &arguments :
         {QStringList{"--list"}, QStringList{"--delete", "Editor"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // When root executes a program, its new capabilities come from the inheritable and the
        // bounding set together, so they are dropped from both. setpriv then runs what follows its
        // options, which is quelvar with the arguments of the case.
        const Outcome outcome = runProgram(setpriv,
                                           QStringList{"--bounding-set=" + dropped,
                                                       "--inh-caps=" + dropped,
                                                       builtProgram(QStringLiteral("quelvar"))}
                                               + arguments,
                                           QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_TRUE(outcome.err.contains(u'"' + folder + u'"')) << outcome.err.toStdString();
    }
    // The folder must be searchable again before stored() reads it, and for whoever removes it
    // later.
    ASSERT_TRUE(
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The entry is still there, so the failed --delete changed nothing.
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{"Editor", "/usr/bin/vi"}}));
}

// Editing the file is how a user gives a program arguments: what they write there is never a
// reason to refuse a change, and every byte of it stays.
TEST(CommandLine, AddAndDeleteKeepWhatTheUserWroteIntoTheFile)
{
    const QString tool = copyRecorderTo(QDir(homeFolder()).filePath(QStringLiteral("tool")));
    // A byte order mark, Windows line ends and a comment: three things a plain rewrite of the file
    // would easily lose.
    const QByteArray head = "\xEF\xBB\xBF[Programs]\r\n# my tools\r\n";
    // Quotes, a comma and a semicolon have a meaning in some INI dialects; here they are plain
    // parts of the command line.
    const QByteArray one = "One=/bin/true \"a b\" c,d;e\r\n";
    // The last line has no line end, and it must not gain one when an entry is added or deleted
    // above it.
    const QByteArray tail = "not a setting\r\n\r\n[Other]\r\nx=1";
    ASSERT_TRUE(writeFile(settingsFile(), head + one + tail));

    Outcome outcome = quelvar({QStringLiteral("--add"), QStringLiteral("Two = 2"), tool});
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    // The new entry goes right after the last one in [Programs], ahead of the line that is not a
    // setting, and takes over the file's line ends. The "=" in the caption becomes %3D, so the
    // first "=" in the line still separates caption and command.
    EXPECT_EQ(bytesOf(settingsFile()), head + one + "Two %3D 2=" + tool.toUtf8() + "\r\n" + tail);

    outcome = quelvar({QStringLiteral("--list")});
    // Listing turns %3D back into "=" and shows the command line of "One" whole, quotes included.
    EXPECT_EQ(outcome.out, QStringLiteral("One\t/bin/true \"a b\" c,d;e\nTwo = 2\t%1\n").arg(tool));

    outcome = quelvar({QStringLiteral("--delete"), QStringLiteral("One")});
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    // Only the line of "One" goes, together with its line end; all the other bytes are those of
    // the previous step.
    EXPECT_EQ(bytesOf(settingsFile()), head + "Two %3D 2=" + tool.toUtf8() + "\r\n" + tail);
}

// The add-in's folder is the home folder, wherever it was started from, and the menu starts a
// relative program path there; a terminal's user means it from the folder they are in, so --add
// stores such a path absolute.
class RelativeProgramPath : public testing::Test
{
protected:
    void SetUp() override
    {
        elsewhere = QDir(scratchFolder()).filePath(QStringLiteral("elsewhere"));
        for (const char *program : {"rel/only-elsewhere", "rel/tool", "My Tools/run"})
            ASSERT_FALSE(
                copyRecorderTo(QDir(elsewhere).filePath(QLatin1String(program))).isEmpty());
        ASSERT_FALSE(
            copyRecorderTo(QDir(homeFolder()).filePath(QStringLiteral("rel/tool"))).isEmpty());
        previous = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        endSession(host);
    }

    QString elsewhere;
    QString previous;
    // Kept in the fixture and not in the test body, so that TearDown can still end the session
    // when an ASSERT leaves the test early.
    std::unique_ptr<HostSession> host;
};

TEST_F(RelativeProgramPath, AddTakesItFromTheCurrentFolderAndStoresItAbsolute)
{
    struct Case
    {
        QStringList afterCaption; // run in elsewhere
        int status;
        QString stored; // "{e}" for elsewhere; empty when nothing is stored
        QString err;
    };
    const Case cases[] = {
        {{"rel/only-elsewhere"}, 0, "{e}/rel/only-elsewhere", ""},
        {{"./rel/tool -x \"a b\""}, 0, "{e}/rel/tool -x \"a b\"", ""},
        {{"../elsewhere/rel/tool"}, 0, "{e}/rel/tool", ""},
        {{"\"./My Tools/run\" x"}, 0, "{e}/My Tools/run x", ""},
        {{"rel/gone"}, 1, "", "quelvar: Program does not exist\n"},
        // A bare name stays a name, found on PATH; the home folder stays as written.
        {{"true x"}, 0, "true x", ""},
        {{"~/rel/tool"}, 0, "~/rel/tool", ""},
        // Words after "--": one command line, quoted as the start's rule needs.
        {{"--", "./rel/tool", "-R", "a b", "say \"hi\"", ""},
         0,
         "{e}/rel/tool -R \"a b\" \"say \\\"hi\\\"\" \"\"",
         ""},
        {{"--", "./My Tools/run", "x"}, 0, "{e}/My Tools/run x", ""},
        {{"--", "true", "-v"}, 0, "true -v", ""},
        {{"--", "rel/gone", "-v"}, 1, "", "quelvar: Program does not exist\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.afterCaption.join(u' ').toStdString());
        const Outcome outcome
            = quelvar(QStringList{QStringLiteral("--add"), QStringLiteral("Rel")} + c.afterCaption,
                      elsewhere);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        QString expected = c.stored;
        expected.replace(QStringLiteral("{e}"), elsewhere);
        const QList<store::ProgramEntry> afterwards
            = expected.isEmpty() ? QList<store::ProgramEntry>()
                                 : QList<store::ProgramEntry>{{QStringLiteral("Rel"), expected}};
        EXPECT_EQ(stored(), afterwards);
        store::deleteProgram(QStringLiteral("Rel"));
    }
}

TEST_F(RelativeProgramPath, TheMenuStartsItFromTheHomeFolder)
{
    // Registers the add-in first, since the host needs its class record to load it.
    ASSERT_EQ(quelvar({QStringLiteral("--quiet")}).status, 0);
    store::saveProgram({QStringLiteral("Rel"), QStringLiteral("rel/tool")});
    // Armed before the click; the path it returns is where the started copy's record is awaited.
    const QString record = armRecorder();
    // The host and the add-in it starts inherit this folder.
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    host = std::make_unique<HostSession>();
    ASSERT_TRUE(host->started());
    ASSERT_EQ(host->send(kLoad), kLoaded);
    // The reply confirms the click, not that the program is running, which is why the record is
    // waited for next.
    ASSERT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));

    const std::optional<RecordedStart> start = waitForRecord(record);
    ASSERT_TRUE(start.has_value()) << "the program did not start";
    // The canonical paths of the two copies differ, so this shows which one ran; links or dots in
    // a path do not disturb the comparison.
    EXPECT_EQ(
        QFileInfo(start->program).canonicalFilePath(),
        QFileInfo(QDir(homeFolder()).filePath(QStringLiteral("rel/tool"))).canonicalFilePath());
    // The started program must also work in the home folder, not in the one the host was started
    // from.
    EXPECT_EQ(QFileInfo(start->workingFolder).canonicalFilePath(),
              QFileInfo(homeFolder()).canonicalFilePath());
    // No message may have been shown, so the start went through without a complaint to the user.
    EXPECT_EQ(host->takeMessages(), QStringList());
}

} // namespace
} // namespace quelvar::test
