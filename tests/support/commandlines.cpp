/*
 * Holds sample command lines with the results expected of each, and builds the files those lines
 * name. Rows are written with placeholders; typed(), expectedCheck() and expectedProgram() put the
 * real folders in through filled() when a test asks. A CommandLineWorld has to be alive, with ok()
 * true, while lines are checked or started: it makes the programs, puts its bin folder first on
 * PATH and makes the home folder current. A row that needs another file needs it made in that
 * constructor too.
 */
#include "commandlines.h"

#include "isolation.h"
#include "recorder.h"

#include <QDir>
#include <QFile>

#include <ostream>

namespace quelvar::test {

namespace {

const QString kMissing = QStringLiteral("Program does not exist");

// The name is quoted back as it was typed, so BareNameOfAFolder expects "stuff" and not a full
// path. A {home} in it passes through here and is filled in by expectedCheck().
QString folderMessage(const char *program)
{
    return QStringLiteral("\"%1\" is a folder, not a program").arg(QLatin1String(program));
}

// The parent folders come first, since QFile::open() creates a file but no folders.
bool plainFile(const QString &path, const QByteArray &content = "not a program\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// For the interpreter " /nonexistent/interp" the first line reads "#! /nonexistent/interp -e".
// Without the execute permission a start would fail over the script itself, before its interpreter
// is looked for.
bool script(const QString &path, const QByteArray &interpreter)
{
    return plainFile(path, "#!" + interpreter + " -e\nexit 0\n")
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString filled(QString text)
{
    return text.replace(QStringLiteral("{home}"), homeFolder())
        .replace(QStringLiteral("{bin}"), CommandLineWorld::binFolder());
}

} // namespace

const QList<CommandLineCase> &commandLineCases()
{
    // An empty {} in third place is an empty optional: the check has no objection. In fourth place
    // it is an empty string: nothing runs. A row that leaves out the last field has startError 0.
    // The table is built once, on the first call, with the placeholders still in it, so building
    // it needs no home folder.
    static const QList<CommandLineCase> cases = {
        // A program and its arguments.
        {"Path", "{home}/tool", {}, "tool", {}},
        {"PathWithArguments", "{home}/tool -R", {}, "tool", {"-R"}},
        {"BlanksAtTheEnds", " \t{home}/tool -R  ", {}, "tool", {"-R"}},
        {"NameEndingInABlank", "{home}/end ", {}, "end ", {}},
        {"UnquotedPathWithBlanks", "{home}/My Tools/run", {}, "My Tools/run", {}},
        {"UnquotedPathWithBlanksAndArguments",
         "{home}/My Tools/run --flag two",
         {},
         "My Tools/run",
         {"--flag", "two"}},
        {"QuotedPathWithArguments",
         "\"{home}/My Tools/run\" --flag \"two words\"",
         {},
         "My Tools/run",
         {"--flag", "two words"}},
        {"RelativePath", "./My Tools/run x", {}, "My Tools/run", {"x"}},
        // A bare name: the current folder first, then PATH; a folder there is passed over.
        {"BareNameInTheHomeFolder", "tool", {}, "tool", {}},
        {"BareNameInTheHomeFolderAndOnPath", "both a", {}, "both", {"a"}},
        {"BareNameOnPath", "quelvar-rec-on-path a", {}, "{bin}/quelvar-rec-on-path", {"a"}},
        {"BareNameOfAFolderHereAndAProgramOnPath", "tools", {}, "{bin}/tools", {}},
        {"BareNameWithABlankInTheHomeFolder", "my tool", {}, "my tool", {}},
        // The home folder, written as a shell would: the program's name only.
        {"Tilde", "~/tool x", {}, "tool", {"x"}},
        {"HomeVariable", "$HOME/My Tools/run", {}, "My Tools/run", {}},
        {"HomeVariableInBraces", "${HOME}/tool $HOME ~", {}, "tool", {"$HOME", "~"}},
        {"TildeOfAnotherUser", "~nobody/tool", kMissing, {}, {}, 53},
        {"OtherVariable", "$TOOLS/tool", kMissing, {}, {}, 53},
        // Folders, with blanks in their path or not.
        {"Folder", "{home}/stuff", folderMessage("{home}/stuff"), {}, {}, 53},
        {"FolderWithBlanks", "{home}/a folder", folderMessage("{home}/a folder"), {}, {}, 53},
        {"FolderWithArguments",
         "{home}/stuff -x",
         folderMessage("{home}/stuff") + " (command line: {line})",
         {},
         {},
         53},
        {"QuotedFolder",
         "\"{home}/a folder\" x",
         QString(folderMessage("{home}/a folder")) + " (command line: {line})",
         {},
         {},
         53},
        {"BareNameOfAFolder", "stuff", folderMessage("stuff"), {}, {}, 53},
        {"TheHomeFolder", "~", folderMessage("~"), {}, {}, 53},
        // Missing programs.
        {"Missing", "{home}/gone", kMissing, {}, {}, 53},
        {"MissingWithArguments", "{home}/gone --x", kMissing, {}, {}, 53},
        {"MissingInAFolderWithBlanks", "{home}/My Tools/gone --x", kMissing, {}, {}, 53},
        {"MissingQuoted", "\"{home}/My Tools/gone\" x", kMissing, {}, {}, 53},
        {"MissingBareName", "quelvar-no-such-program x", kMissing, {}, {}, 53},
        {"BelowAFile", "{home}/notes.txt/x", kMissing, {}, {}, 53},
        {"OnlyATab", "\t", kMissing, {}, {}, 5},
        // There, but no program.
        {"NotExecutable", "{home}/notes.txt", "\"{home}/notes.txt\" is not executable", {}, {}, 70},
        {"NotExecutableWithArguments",
         "{home}/notes.txt -x",
         "\"{home}/notes.txt\" is not executable (command line: {line})",
         {},
         {},
         70},
        {"Device", "/dev/null", "\"/dev/null\" is not a program", {}, {}, 53},
        // A script whose interpreter cannot run: it is there, so the check says what the start
        // says, the interpreter named.
        {"ScriptWithoutItsInterpreter",
         "{home}/orphan",
         "No such file or directory: \"/nonexistent/interp\", the interpreter of \"{home}/orphan\"",
         {},
         {},
         5},
        {"ScriptWithoutItsInterpreterWithArguments",
         "{home}/orphan -x",
         "No such file or directory: \"/nonexistent/interp\", the interpreter of \"{home}/orphan\""
         " (command line: {line})",
         {},
         {},
         5},
        {"ScriptWithABlankBeforeItsInterpreter",
         "{home}/spaced-orphan",
         "No such file or directory: \"/nonexistent/interp\", the interpreter of "
         "\"{home}/spaced-orphan\"",
         {},
         {},
         5},
        {"ScriptWhoseInterpreterIsAFolder",
         "{home}/folder-script",
         "Permission denied: \"{home}/stuff\", the interpreter of \"{home}/folder-script\"",
         {},
         {},
         5},
        // A NUL would end the program's name, or an argument, early: no start can hand it over.
        {"NulInTheLine",
         QStringLiteral("{home}/tool") + QChar(0) + QStringLiteral(" -R"),
         "The command line holds a NUL character, which would cut off what follows it",
         {},
         {},
         5},
    };
    return cases;
}

// With the home folder /h, "{home}/tool -R" becomes "/h/tool -R". A "~" or "$HOME" stays as it is,
// since expanding those is what their rows test.
QString CommandLineCase::typed() const
{
    return filled(line);
}

std::optional<QString> CommandLineCase::expectedCheck() const
{
    if (!checkSays)
        return std::nullopt;
    // The line goes in last and already filled: with the home folder /h, FolderWithArguments
    // expects "/h/stuff" is a folder, not a program (command line: /h/stuff -x).
    return filled(*checkSays).replace(QStringLiteral("{line}"), typed());
}

QString CommandLineCase::expectedProgram() const
{
    // absoluteFilePath() returns an absolute path unchanged, so "{bin}/tools" stays in the bin
    // folder while "My Tools/run" lands below the home folder.
    return runs.isEmpty() ? QString() : QDir(homeFolder()).absoluteFilePath(filled(runs));
}

void PrintTo(const CommandLineCase &c, std::ostream *out)
{
    *out << c.name;
}

std::string caseName(const CommandLineCase &c)
{
    return c.name;
}

QString CommandLineWorld::binFolder()
{
    return QDir(scratchFolder()).filePath(QStringLiteral("bin"));
}

// The old current folder is noted before the body changes it, and the old PATH is kept behind the
// bin folder, so the system's programs are still found.
CommandLineWorld::CommandLineWorld()
    : m_previousFolder(QDir::currentPath())
    , m_path("PATH", QFile::encodeName(binFolder()) + ':' + qgetenv("PATH"))
{
    const QDir home(homeFolder());
    const QDir bin(binFolder());
    bool made = true;
    // "both" is made in two places to show that the current folder wins over PATH. "tools" is a
    // program only in the bin folder; the home folder gets a folder of that name below, which the
    // search for a bare name has to pass over.
    for (const QString &program : {home.filePath("tool"),
                                   home.filePath("end "),
                                   home.filePath("both"),
                                   home.filePath("my tool"),
                                   home.filePath("My Tools/run"),
                                   bin.filePath("both"),
                                   bin.filePath("tools"),
                                   bin.filePath("quelvar-rec-on-path")}) {
        // After one failure made stays false and && skips every later step.
        made = made && !copyRecorderTo(program).isEmpty();
    }
    for (const char *folder : {"stuff", "tools", "a folder"})
        made = made && home.mkpath(QLatin1String(folder));
    // QFile creates it without execute permission, which the NotExecutable rows count on.
    // BelowAFile uses it as a parent that is no folder.
    made = made && plainFile(home.filePath("notes.txt"));
    made = made && script(home.filePath("orphan"), "/nonexistent/interp");
    made = made && script(home.filePath("spaced-orphan"), " /nonexistent/interp");
    // The interpreter is the folder "stuff" made above: the system refuses to execute a folder
    // with EACCES, hence "Permission denied" in that row.
    made
        = made && script(home.filePath("folder-script"), QFile::encodeName(home.filePath("stuff")));
    // The current folder changes only once everything is there; the rows with relative paths and
    // bare names depend on it.
    m_ok = made && QDir::setCurrent(home.path());
}

CommandLineWorld::~CommandLineWorld()
{
    QDir::setCurrent(m_previousFolder);
}

} // namespace quelvar::test
