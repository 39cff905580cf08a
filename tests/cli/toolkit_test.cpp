// What the two programs share with every Qt program: Qt's own command-line options, and what a
// display that does not answer does to them.

#include "withoutdisplay.h"

#include "automation/classregistry.h"
#include "store/programstore.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

// This test's environment without a display, plus the variables given.
QProcessEnvironment environmentWith(const QList<QPair<QString, QString>> &variables = {})
{
    QProcessEnvironment environment = environmentWithoutDisplay();
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    return environment;
}

ProgramRun run(const QString &program,
               const QStringList &arguments,
               const QProcessEnvironment &environment = environmentWith())
{
    return runProgram(builtProgram(program), arguments, environment);
}

// An X display name that nothing serves: no socket, no server's lock file.
QString silentDisplay()
{
    for (int number = 4000;; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

TEST(ToolkitOptions, AreTakenBesideHelpAndVersionWithoutADisplay)
{
    struct Case
    {
        const char *program;
        QStringList arguments;
        QString outStart;
    };
    const Case cases[] = {
        {"addin-host", {"-style", "Fusion", "--version"}, "addin-host 1.0.0\n"},
        {"addin-host", {"-platform", "xcb", "-reverse", "--help"}, "Usage: addin-host"},
        {"addin-host", {"--style=Fusion", "-widgetcount", "-v"}, "addin-host 1.0.0\n"},
        {"quelvar", {"-style", "Fusion", "-reverse", "--version"}, "Quelvar 1.0.0\n"},
        {"quelvar", {"-platform=wayland", "-qwindowtitle", "T", "-h"}, "Usage: quelvar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.program, c.arguments.join(u' ')).toStdString());
        const ProgramRun outcome = run(QLatin1String(c.program), c.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.out.startsWith(c.outStart)) << outcome.out.toStdString();
        EXPECT_EQ(outcome.err, QString());
    }
}

// Every option the documentation of QGuiApplication, QApplication and Qt's X11 platform lists
// (Qt's Wayland platform lists none), as a user would give it to any Qt program.
TEST(ToolkitOptions, EveryDocumentedOneIsTakenByBothPrograms)
{
    const QList<QStringList> documented = {
        {"-platform", "offscreen"},
        {"-platformpluginpath", "/nowhere"},
        {"-platformtheme", "gtk3"},
        {"-plugin", "evdevtablet"},
        {"-qmljsdebugger", "port:3768"},
        {"-qwindowgeometry", "100x100+50+50"},
        {"-qwindowicon", "icon.png"},
        {"-qwindowtitle", "Title"},
        {"-reverse"},
        {"-session", "a-session"},
        {"-style", "Fusion"},
        {"-stylesheet", "sheet.qss"},
        {"-widgetcount"},
        {"-display", ":0"},
        {"-geometry", "100x100+50+50"},
        {"-name", "an-instance"},
        {"-visual", "TrueColor"},
        {"-nograb"},
        {"-dograb"},
    };
    const QList<QPair<QString, QString>> programs
        = {{"addin-host", "addin-host 1.0.0\n"}, {"quelvar", "Quelvar 1.0.0\n"}};
    for (const auto &[program, version] : programs) {
        for (const QStringList &option : documented) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(program, option.join(u' ')).toStdString());
            const ProgramRun outcome = run(program, option + QStringList{"--version"});
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.out, version);
            EXPECT_EQ(outcome.err, QString());
        }
    }
}

// The forms of one of Qt's options a user gives: "-name value", "-name=value", "--name=value";
// of one without a value, "-name" and "--name".
QList<QStringList> formsOf(const QString &name, const QString &value = {})
{
    if (value.isEmpty())
        return {{u'-' + name}, {QStringLiteral("--") + name}};
    return {{u'-' + name, value},
            {u'-' + name + u'=' + value},
            {QStringLiteral("--") + name + u'=' + value}};
}

// The host's picture of the screen on the offscreen platform, which that platform renders the
// same every time, with these arguments; null when none came. QT_QPA_PLATFORM names the platform
// unless the arguments do.
QImage hostPicture(const QStringList &arguments, bool platformInArguments = false)
{
    const QString picture = QDir(scratchFolder()).filePath(QStringLiteral("screen.png"));
    QFile::remove(picture);
    QProcessEnvironment environment = environmentWith();
    if (!platformInArguments)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProgramRun outcome = run(QStringLiteral("addin-host"),
                                   arguments + QStringList{QStringLiteral("--screenshot"), picture},
                                   environment);
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    return QImage(picture);
}

// Qt's options that change what the host draws: every form does what Qt does with the first,
// and that is not nothing.
class DrawingOption : public testing::TestWithParam<std::pair<const char *, const char *>>
{
};

TEST_P(DrawingOption, EveryFormDrawsWhatTheBlankFormDraws)
{
    QString value = QLatin1String(GetParam().second);
    if (value == QLatin1String("SHEET")) {
        value = QDir(scratchFolder()).filePath(QStringLiteral("red.qss"));
        QFile sheet(value);
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write("QMainWindow { background: rgb(255, 0, 0); }\n");
    }
    const QImage plain = hostPicture({});
    ASSERT_FALSE(plain.isNull());
    QImage first;
    for (const QStringList &form : formsOf(QLatin1String(GetParam().first), value)) {
        SCOPED_TRACE(form.join(u' ').toStdString());
        const QImage shown = hostPicture(form);
        ASSERT_FALSE(shown.isNull());
        if (first.isNull()) {
            first = shown;
            EXPECT_NE(shown, plain) << "the option changed nothing";
        } else {
            EXPECT_EQ(shown, first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ToolkitOptions,
                         DrawingOption,
                         testing::Values(std::pair{"style", "Windows"},
                                         std::pair{"stylesheet", "SHEET"},
                                         std::pair{"reverse", ""},
                                         std::pair{"qwindowgeometry", "300x200+10+10"}),
                         [](const auto &info) { return std::string(info.param.first); });

// Without any display, the platform the option names is the one Qt starts, in every form; and
// what Qt says of the plugins these options name shows it read them.
TEST(ToolkitOptions, EveryFormOfThePluginOptionsReachesQt)
{
    const QImage plain = hostPicture({});
    ASSERT_FALSE(plain.isNull());
    for (const QStringList &form :
         formsOf(QStringLiteral("platform"), QStringLiteral("offscreen"))) {
        SCOPED_TRACE(form.join(u' ').toStdString());
        EXPECT_EQ(hostPicture(form, true), plain);
    }

    struct Said
    {
        QString name;
        QString value;
        QStringList more;
        QString said;
    };
    const Said saidCases[] = {
        {QStringLiteral("platformpluginpath"),
         QStringLiteral("/nowhere"),
         {QStringLiteral("-platform"), QStringLiteral("nosuch")},
         QStringLiteral("Could not find the Qt platform plugin \"nosuch\" in \"/nowhere\"")},
        {QStringLiteral("plugin"),
         QStringLiteral("nosuchplugin"),
         {QStringLiteral("-platform"),
          QStringLiteral("offscreen"),
          QStringLiteral("--screenshot"),
          QDir(scratchFolder()).filePath(QStringLiteral("plugin.png"))},
         QStringLiteral("No such plugin for ")},
    };
    for (const Said &s : saidCases) {
        for (const QStringList &form : formsOf(s.name, s.value)) {
            SCOPED_TRACE(form.join(u' ').toStdString());
            const ProgramRun outcome
                = run(QStringLiteral("addin-host"),
                      form + s.more,
                      environmentWith({{QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1")}}));
            EXPECT_TRUE(outcome.err.contains(s.said)) << outcome.err.toStdString();
        }
    }
}

// What Qt is given is Qt's options alone: a value of the program's own options that looks like
// one of Qt's is no option of Qt's.
TEST(ToolkitOptions, AValueThatLooksLikeOneIsNotHandedToQt)
{
    const QString picture = QDir(scratchFolder()).filePath(QStringLiteral("-reverse"));
    const ProgramRun outcome = runProgram(
        builtProgram(QStringLiteral("addin-host")),
        {QStringLiteral("--screenshot"), QStringLiteral("-reverse")},
        environmentWith({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}),
        scratchFolder());
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_EQ(QImage(picture), hostPicture({}));
    EXPECT_NE(QImage(picture), hostPicture({QStringLiteral("-reverse")}));
}

// A script session of the real programs, commands on standard input.
ProgramRun runScript(const QStringList &arguments,
                     const QProcessEnvironment &environment,
                     const QByteArray &commands)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(builtProgram(QStringLiteral("addin-host")),
                  QStringList{QStringLiteral("--script")} + arguments);
    process.write(commands);
    process.closeWriteChannel();
    ProgramRun outcome;
    if (!process.waitForFinished(kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.status = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// Waits for a file that another process writes, and gives what it holds.
std::optional<QByteArray> waitForFile(const QString &path)
{
    const QDeadlineTimer deadline(kPatienceMs);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.exists() && file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(20);
    }
    return std::nullopt;
}

// A desktop's platform theme reaches every program, and GTK's ends one that has no display. The
// host's script and the add-in it starts without a window run all the same, and the programs the
// add-in starts still get the theme the desktop set.
TEST(PlatformTheme, LeavesWhatRunsWithoutADisplayRunning)
{
    const QString gtkTheme = QLibraryInfo::path(QLibraryInfo::PluginsPath)
                             + QStringLiteral("/platformthemes/libqgtk3.so");
    if (!QFileInfo::exists(gtkTheme))
        GTEST_SKIP() << "Qt's GTK theme is not installed (" << gtkTheme.toStdString() << ")";
    ASSERT_EQ(runQuelvarOnce(), 0);
    const QString seen = QDir(scratchFolder()).filePath(QStringLiteral("theme-seen"));
    const QString program = QDir(scratchFolder()).filePath(QStringLiteral("show-theme"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$QT_QPA_PLATFORMTHEME\" >'" + QFile::encodeName(seen)
                 + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store::saveProgram({QStringLiteral("Show"), program});

    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> variables;
        QStringList arguments;
        QByteArray themeSeen;
    };
    const Case cases[] = {
        {"the variable", {{"QT_QPA_PLATFORMTHEME", "gtk3"}}, {}, "gtk3\n"},
        {"the variable and the offscreen platform",
         {{"QT_QPA_PLATFORMTHEME", "gtk3"}, {"QT_QPA_PLATFORM", "offscreen"}},
         {},
         "gtk3\n"},
        {"the option", {}, {"-platformtheme", "gtk3"}, "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(seen);
        QProcessEnvironment environment = environmentWith(c.variables);
        if (c.variables.size() == 0)
            environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        const ProgramRun outcome
            = runScript(c.arguments, environment, kLoad.toUtf8() + "\nclick 2.1\n");
        EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.startsWith(kLoaded + QStringLiteral("\nclicked 2.1\n")))
            << outcome.out.toStdString();
        EXPECT_EQ(waitForFile(seen), c.themeSeen) << "what the started program was given";
    }
}

// Qt warns of a runtime folder it passes over, and of a missing XDG_RUNTIME_DIR; the programs
// pass over the same ones by the same rule and stay silent about it.
TEST(RuntimeFolderWarning, IsLeftOutForAFolderTheProgramsPassOver)
{
    ASSERT_EQ(runQuelvarOnce(), 0);
    const QString open = QDir(scratchFolder()).filePath(QStringLiteral("open-runtime"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::ExeOther));
    for (const bool unset : {false, true}) {
        SCOPED_TRACE(unset ? "XDG_RUNTIME_DIR unset" : "XDG_RUNTIME_DIR open to others");
        QProcessEnvironment environment = environmentWith({{"XDG_RUNTIME_DIR", open}});
        if (unset)
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const ProgramRun outcome
            = runScript({}, environment, kLoad.toUtf8() + "\n" + kUnload.toUtf8() + "\n");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, kLoaded + u'\n' + kUnloaded + u'\n');
        EXPECT_EQ(outcome.err, QString());
    }
}

// A platform named with -platform is somewhere to show the window, as QT_QPA_PLATFORM is.
TEST(ToolkitOptions, HostWindowOpensOnThePlatformTheCommandLineChose)
{
    const QString picture = QDir(scratchFolder()).filePath(QStringLiteral("host.png"));
    const ProgramRun outcome = run(QStringLiteral("addin-host"),
                                   {QStringLiteral("-platform"),
                                    QStringLiteral("offscreen"),
                                    QStringLiteral("-style"),
                                    QStringLiteral("Fusion"),
                                    QStringLiteral("--screenshot"),
                                    picture});
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_FALSE(QImage(picture).isNull()) << "no picture of the window";
}

// The add-in's toolkit options reach it when a host starts it: its class record names a
// wrapper that adds them.
TEST(ToolkitOptions, AddInStartedByTheHostTakesThem)
{
    ASSERT_EQ(runQuelvarOnce(), 0);
    std::optional<automation::ClassRecord> record
        = automation::findClass(QLatin1String(kQuelvarProgId));
    ASSERT_TRUE(record);
    const QString wrapper = QDir(scratchFolder()).filePath(QStringLiteral("quelvar-with-options"));
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec '" + QFile::encodeName(record->executable)
                 + "' -style Fusion -reverse \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    record->executable = wrapper;
    automation::registerClass(*record);

    auto host = std::make_unique<HostSession>();
    ASSERT_TRUE(host->started());
    EXPECT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    endSession(host);
}

// Qt aborts when its platform plugin cannot start; the programs end with status 1 and the line
// they give when no display is named, after what Qt said of it (under QT_DEBUG_PLUGINS=1 every
// plugin it looked at too), so that the README's advice shows why.
TEST(UnansweringDisplay, GivesQtsAccountThenTheLineOfAMissingDisplayAndStatusOne)
{
    const ProgramRun missing = run(QStringLiteral("addin-host"), {});
    ASSERT_EQ(missing.status, 1);
    ASSERT_EQ(missing.err.count(u'\n'), 1) << missing.err.toStdString();

    const QString nobody = QDir(scratchFolder()).filePath(QStringLiteral("nobody"));
    const QString addInLine = QStringLiteral("quelvar: no display to show the windows on.\n");
    struct Case
    {
        const char *what;
        QString program;
        QStringList arguments;
        QList<QPair<QString, QString>> variables;
        QStringList qtSays; // in this order, before the program's line
        QString programSays;
    };
    const Case cases[] = {
        {"an X display",
         QStringLiteral("addin-host"),
         {},
         {{QStringLiteral("DISPLAY"), silentDisplay()}},
         {QStringLiteral("could not connect to display"),
          QStringLiteral("no Qt platform plugin could be initialized")},
         missing.err},
        {"a Wayland display",
         QStringLiteral("addin-host"),
         {},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
          {QStringLiteral("WAYLAND_DISPLAY"), nobody}},
         {QStringLiteral("no Qt platform plugin could be initialized")},
         missing.err},
        {"a platform plugin that is not there, with Qt's plugin report",
         QStringLiteral("addin-host"),
         {QStringLiteral("-platform"), QStringLiteral("nosuch")},
         {{QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1")}},
         {QStringLiteral("checking directory path"),
          QStringLiteral("Could not find the Qt platform plugin \"nosuch\""),
          QStringLiteral("no Qt platform plugin could be initialized")},
         missing.err},
        {"the add-in started by a host",
         QStringLiteral("quelvar"),
         {},
         {{QStringLiteral("QUELVAR_AUTOMATION_ADDRESS"), QStringLiteral("unix:path=") + nobody},
          {QStringLiteral("DISPLAY"), silentDisplay()}},
         {QStringLiteral("could not connect to display")},
         addInLine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun outcome = run(c.program, c.arguments, environmentWith(c.variables));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_TRUE(outcome.err.endsWith(c.programSays)) << outcome.err.toStdString();
        qsizetype from = 0;
        for (const QString &said : c.qtSays) {
            const qsizetype at = outcome.err.indexOf(said, from);
            EXPECT_GE(at, from) << "no \"" << said.toStdString() << "\" in its order in\n"
                                << outcome.err.toStdString();
            from = std::max(from, at);
        }
        EXPECT_LT(from, outcome.err.size() - c.programSays.size());
    }
}

} // namespace
} // namespace quelvar::test
