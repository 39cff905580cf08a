/*
 * Finds or makes a second system user and runs commands as that user through runuser. Everything
 * rests on otherUser(), which needs root and adds the user when the name is missing. The rerun
 * functions start the current test again in a new process on top of runAsOtherUser(), and turn its
 * exit status into a result of the test running here.
 */
#include "otheruser.h"

#include "rerun.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace quelvar::test {

namespace {

const char kName[] = "quelvar-other";

std::optional<OtherUser> lookUp()
{
    // getpwnam points into storage that a later call may overwrite, so the id is copied out at
    // once.
    if (const passwd *user = getpwnam(kName))
        return OtherUser{QString::fromLatin1(kName), uint(user->pw_uid)};
    return std::nullopt;
}

// What a test program needs to run: the display platform, and the sanitizers' settings of a
// sanitizer build.
QStringList testProgramEnvironment()
{
    // Built from nothing rather than copied from this process, whose HOME and TMPDIR may name
    // folders that the other user cannot enter.
    QStringList environment{QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
                            QStringLiteral("TMPDIR=/tmp"),
                            QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LANG", "LC_ALL"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.append(QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name));
    }
    return environment;
}

} // namespace

std::optional<OtherUser> otherUser(QString *why)
{
    if (geteuid() != 0) {
        if (why)
            *why = QStringLiteral(
                "the tests do not run as root, so they cannot act as another user");
        return std::nullopt;
    }
    QString failure;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (auto user = lookUp())
            return user;
        // Test programs run side by side: another one may be adding the user right now, holding
        // the user database's lock.
        runCommand({QStringLiteral("useradd"),
                    QStringLiteral("--system"),
                    QStringLiteral("--no-create-home"),
                    QStringLiteral("--shell"),
                    QStringLiteral("/usr/sbin/nologin"),
                    QString::fromLatin1(kName)},
                   QProcess::systemEnvironment(),
                   &failure);
    }
    // Each round looks before it adds, so without this last look a user made by the tenth useradd
    // would go unnoticed.
    if (auto user = lookUp())
        return user;
    if (why)
        *why = QStringLiteral("useradd could not make the user %1: %2")
                   .arg(QString::fromLatin1(kName), failure.trimmed());
    return std::nullopt;
}

int runAsOtherUser(const QStringList &command, const QStringList &environment, QString *output)
{
    const std::optional<OtherUser> user = otherUser();
    if (!user || command.isEmpty())
        return -1;
    return runCommand(
        QStringList{
            QStringLiteral("runuser"), QStringLiteral("-u"), user->name, QStringLiteral("--")}
            + command,
        environment,
        output);
}

bool rerunThisTestAsOtherUser()
{
    QString output;
    const int status = runAsOtherUser(
        thisTestsCommand(), testProgramEnvironment() + QStringList{rerunMarker()}, &output);
    // ADD_FAILURE records the failure and goes on, so the function can still return its bool; a
    // fatal assertion would need a void function.
    if (status != 0)
        ADD_FAILURE() << "as " << qPrintable(otherUser()->name) << ", status " << status << ":\n"
                      << qPrintable(output);
    return status == 0;
}

bool rerunAsOtherUserWhereRoot()
{
    if (geteuid() != 0)
        return false;
    QString why;
    if (otherUser(&why))
        rerunThisTestAsOtherUser();
    else
        [&] {
            // GTEST_SKIP returns from the function it stands in and needs that to be void. The
            // lambda gives it one, and the outer function goes on to return true.
            GTEST_SKIP() << qPrintable(why);
        }();
    return true;
}

} // namespace quelvar::test
