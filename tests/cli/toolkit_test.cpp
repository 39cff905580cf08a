// What the two programs share with every Qt program: Qt's own command-line options, and what a
// display that does not answer does to them.

#include "withoutdisplay.h"

#include "automation/classregistry.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/programrun.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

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

// Qt aborts when its platform plugin cannot start; the programs say what they say when no
// display is named, and end with status 1.
TEST(UnansweringDisplay, GivesTheLineOfAMissingDisplayAndStatusOne)
{
    const ProgramRun missing = run(QStringLiteral("addin-host"), {});
    ASSERT_EQ(missing.status, 1);
    ASSERT_EQ(missing.err.count(u'\n'), 1) << missing.err.toStdString();

    const QString nobody = QDir(scratchFolder()).filePath(QStringLiteral("nobody"));
    struct Case
    {
        const char *what;
        QString program;
        QList<QPair<QString, QString>> variables;
        QString err;
    };
    const Case cases[] = {
        {"an X display",
         QStringLiteral("addin-host"),
         {{QStringLiteral("DISPLAY"), silentDisplay()}},
         missing.err},
        {"a Wayland display",
         QStringLiteral("addin-host"),
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
          {QStringLiteral("WAYLAND_DISPLAY"), nobody}},
         missing.err},
        {"the add-in started by a host",
         QStringLiteral("quelvar"),
         {{QStringLiteral("QUELVAR_AUTOMATION_ADDRESS"), QStringLiteral("unix:path=") + nobody},
          {QStringLiteral("DISPLAY"), silentDisplay()}},
         QStringLiteral("quelvar: no display to show the windows on.\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun outcome = run(c.program, {}, environmentWith(c.variables));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(outcome.err, c.err);
    }
}

} // namespace
} // namespace quelvar::test
