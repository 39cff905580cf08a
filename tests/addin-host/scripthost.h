#pragma once

#include <QProcess>
#include <QStringList>

// A script session of the real build/addin-host, in the environment the test runs in (its own
// home and config folders), with the real build/quelvar registered first.
namespace quelvar::test {

QString addInHostPath();
QString quelvarPath();

// Runs build/quelvar once, as a user would: it writes its "VB.INI" entry and its class registry
// record, and exits. Gives false when it did not exit cleanly in time.
bool registerQuelvar();

class ScriptHost
{
public:
    explicit ScriptHost(const QStringList &arguments = {});
    ~ScriptHost();
    ScriptHost(const ScriptHost &) = delete;
    ScriptHost &operator=(const ScriptHost &) = delete;

    bool started() const { return m_started; }

    // Sends one command and gives its result line; "message: ..." lines that come meanwhile are
    // kept in messages(). An empty result means no line came in time.
    QString send(const QString &command);
    // Sends a command that prints nothing ("quit").
    void sendOnly(const QString &command);
    // Sends "menu" and gives its rows.
    QStringList menu();
    // The add-in's process id, as the host prints it for "pid PROGID"; 0 when it has none.
    qint64 pid(const QString &progId);

    // Waits until the host printed a "message: ..." line (or had one already).
    bool waitForMessage();
    // Every "message: ..." line the host printed since the last call, without the "message: "
    // prefix.
    QStringList takeMessages();

    // Closes standard input and waits for the host to exit; gives its exit code, or -1.
    int closeAndWait();
    // What the host and its add-ins wrote to standard error.
    QString errorOutput();

private:
    // The next line that is no message, or an empty one when none came in time.
    QString nextLine();
    bool readMoreLines();

    QProcess m_process;
    bool m_started = false;
    QStringList m_lines;
    QStringList m_messages;
    QByteArray m_partial;
    QByteArray m_errors;
    QList<qint64> m_addInPids;
};

} // namespace quelvar::test
