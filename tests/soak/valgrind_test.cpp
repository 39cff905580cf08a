// One script session of the host with the add-in, both under valgrind's memcheck: load, menu,
// clicks on a program line, the Maintenance line and the About line, a rebuild by name, unload.
// Neither process may read or write memory it does not own. The add-in runs under memcheck
// through its class record, which names a small script that starts it under valgrind.

#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/qtprinters.h"

#include "automation/answerwatch.h"
#include "automation/classregistry.h"
#include "store/programstore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace quelvar::test {
namespace {

const QString kProgId = QLatin1String(kQuelvarProgId);
// Valgrind runs programs some thirty times slower.
constexpr int kReplyTimeoutMs = 120000;

QStringList memcheck(const QString &logFile)
{
    return {QStringLiteral("--tool=memcheck"),
            QStringLiteral("--error-exitcode=99"),
            QStringLiteral("--errors-for-leak-kinds=none"),
            QStringLiteral("--track-origins=no"),
            QStringLiteral("--trace-children=no"),
            QStringLiteral("--suppressions=" QUELVAR_VALGRIND_SUPPRESSIONS),
            QStringLiteral("--log-file=") + logFile};
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

// Checks a memcheck log: no invalid access, no error at all.
void expectClean(const char *who, const QString &log)
{
    SCOPED_TRACE(who);
    ASSERT_FALSE(log.isEmpty()) << "no log";
    EXPECT_FALSE(log.contains(QLatin1String("Invalid read"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Invalid write"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("ERROR SUMMARY: 0 errors"))) << log.toStdString();
}

class ValgrindMemcheck : public testing::Test
{
protected:
    void SetUp() override
    {
#ifdef QUELVAR_SANITIZED
        GTEST_SKIP() << "valgrind cannot run sanitized programs";
#endif
        valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
        if (valgrind.isEmpty())
            GTEST_SKIP() << "valgrind is not installed";
        ASSERT_EQ(runQuelvarOnce(), 0);
    }
    void TearDown() override
    {
        endSession(host);
    }

    QString valgrind;
    std::unique_ptr<HostSession> host;
};

TEST_F(ValgrindMemcheck, AHostSessionWithTheAddInHasNoInvalidReadOrWrite)
{
    const QDir scratch(scratchFolder());
    const QString hostLog = scratch.filePath(QStringLiteral("host.memcheck"));
    const QString addInLog = scratch.filePath(QStringLiteral("addin.memcheck"));
    const QString addInStatus = scratch.filePath(QStringLiteral("addin.status"));

    // The add-in under memcheck: its class record names a script that runs it so and keeps its
    // exit code, which is 99 when memcheck found an error.
    const QString wrapper = scratch.filePath(QStringLiteral("quelvar-under-memcheck"));
    QStringList words{valgrind};
    words += memcheck(addInLog);
    words += builtProgram(QStringLiteral("quelvar"));
    QString script = QStringLiteral("#!/bin/sh\n");
    for (const QString &word : std::as_const(words))
        script += shellQuoted(word) + u' ';
    script += QStringLiteral("\"$@\"\necho $? > ") + shellQuoted(addInStatus) + u'\n';
    {
        QFile file(wrapper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toLocal8Bit());
    }
    ASSERT_TRUE(
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    std::optional<automation::ClassRecord> record = automation::findClass(kProgId);
    ASSERT_TRUE(record.has_value());
    record->executable = wrapper;
    automation::registerClass(*record);

    store::saveProgram({QStringLiteral("True"), QStringLiteral("/bin/true")});
    const QStringList expectedMenu = {QStringLiteral("1 &Add-In Manager..."),
                                      QStringLiteral("2 Quelvar"),
                                      QStringLiteral("2.1 True"),
                                      QStringLiteral("2.2 <&Quelvar Maintenance...>"),
                                      QStringLiteral("2.3 <&About Quelvar...>")};

    QStringList commandLine{valgrind};
    commandLine += memcheck(hostLog);
    commandLine += HostSession::defaultCommandLine();
    // Under memcheck a window takes seconds to build: slow, not hung.
    qputenv(automation::kAnswerTimeoutVariable, QByteArray::number(kReplyTimeoutMs));
    host = std::make_unique<HostSession>(commandLine, kReplyTimeoutMs);
    qunsetenv(automation::kAnswerTimeoutVariable);
    ASSERT_TRUE(host->started());

    ASSERT_EQ(host->send(QStringLiteral("load ") + kProgId), QStringLiteral("loaded ") + kProgId);
    EXPECT_EQ(host->menu(), expectedMenu);
    for (const char *position : {"2.1", "2.2", "2.3"}) {
        EXPECT_EQ(host->send(QStringLiteral("click ") + QLatin1String(position)),
                  QStringLiteral("clicked ") + QLatin1String(position));
    }
    EXPECT_EQ(host->send(QStringLiteral("call %1 RemoveMenuItems").arg(kProgId)),
              QStringLiteral("called RemoveMenuItems"));
    EXPECT_EQ(host->send(QStringLiteral("call %1 AddMenuItems").arg(kProgId)),
              QStringLiteral("called AddMenuItems"));
    EXPECT_EQ(host->menu(), expectedMenu);
    EXPECT_EQ(host->send(QStringLiteral("unload ") + kProgId),
              QStringLiteral("unloaded ") + kProgId);
    EXPECT_EQ(host->takeMessages(), QStringList());
    host->sendOnly(QStringLiteral("quit"));
    EXPECT_EQ(host->closeAndWait(), 0) << "memcheck's exit code is 99 when it found errors";

    expectClean("host", fileText(hostLog));
    expectClean("add-in", fileText(addInLog));
    EXPECT_EQ(fileText(addInStatus).trimmed(), QStringLiteral("0"));
}

} // namespace
} // namespace quelvar::test
