#pragma once

#include <QProcess>
#include <QStringList>

#include "patience.h"

// A script session of the stand-in host in a process of its own, started from any command line
// that runs one (build/addin-host --script, or the same under valgrind), in the environment the
// test runs in (its own home and config folders) and without a display. The host's process is
// exposed, so that tests can kill it and watch what it holds.
namespace quelvar::test {

inline constexpr char kQuelvarProgId[] = "Quelvar.QuelvarClass";
// What the host's messages call it, as its Add-In Manager does: its class record's description.
inline constexpr char kQuelvarDescription[] = "Quelvar - A Launcher Utility Add-In for VB4";

// The script commands that load and unload Quelvar, and their results.
inline const QString kLoad = QStringLiteral("load ") + QLatin1String(kQuelvarProgId);
inline const QString kLoaded = QStringLiteral("loaded ") + QLatin1String(kQuelvarProgId);
inline const QString kUnload = QStringLiteral("unload ") + QLatin1String(kQuelvarProgId);
inline const QString kUnloaded = QStringLiteral("unloaded ") + QLatin1String(kQuelvarProgId);

// The host's first line, as `menu` prints it.
inline const QString kManagerRow = QStringLiteral("1 &Add-In Manager...");

// The add-in menu as `menu` prints it with Quelvar loaded and these program lines stored.
QStringList menuWithPrograms(const QStringList &captions);

// A program of this build tree: build/addin-host, build/quelvar.
QString builtProgram(const QString &name);

// Runs build/quelvar --quiet once, as a user would: Main, then its class registry record, then it
// exits.
// Gives its exit code, or -1 when it crashed or did not exit within the timeout.
int runQuelvarOnce(int timeoutMs = kPatienceMs);

class HostSession
{
public:
    // The command line's first word is the program; replyTimeoutMs bounds every wait for a line.
    explicit HostSession(const QStringList &commandLine = defaultCommandLine(),
                         int replyTimeoutMs = kPatienceMs);
    // Ends the host (closing its input, then killing it) and kills every add-in process whose id
    // it gave, so that nothing outlives the test.
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    static QStringList defaultCommandLine();

    bool started() const { return m_started; }
    qint64 processId() const { return m_process.processId(); }

    // Bounds every later wait for a line by milliseconds instead of the bound it was made with.
    void setReplyTimeout(int milliseconds) { m_replyTimeoutMs = milliseconds; }

    // Sends one command and gives its result line; "message: ..." lines that come meanwhile are
    // kept for takeMessages(). An empty result means no line came in time.
    QString send(const QString &command);
    // Sends a command without waiting for anything.
    void sendOnly(const QString &command);
    // The next result line (for a command sent with sendOnly); empty when none came in time.
    QString readLine() { return nextLine(); }
    // Sends a command that prints rows ("menu", "addins") and gives them.
    QStringList rows(const QString &command);
    // Sends "menu" and gives its rows.
    QStringList menu() { return rows(QStringLiteral("menu")); }
    // The add-in's process id ("pid PROGID"), remembered for the destructor; 0 when it has none.
    qint64 pid(const QString &progId = QLatin1String(kQuelvarProgId));

    // Waits until a "message: ..." line came (or one had come already).
    bool waitForMessage();
    // The "message: ..." lines (without the prefix) printed since the last call; after the host
    // exited, all it printed.
    QStringList takeMessages();

    // Closes standard input and waits for the host to exit: its exit code, or -1.
    int closeAndWait();
    // Kills the host with SIGKILL and waits until it is gone.
    void killHost();
    // What the host and its add-ins wrote to standard error so far.
    QString errorOutput();

private:
    QString nextLine();
    bool readMoreLines();
    // Sorts the complete lines of standard output read so far into results and messages.
    void takeOutput();

    QProcess m_process;
    int m_replyTimeoutMs;
    bool m_started = false;
    QStringList m_lines;
    QStringList m_messages;
    QByteArray m_partial;
    QByteArray m_errors;
    QList<qint64> m_addInPids;
};

} // namespace quelvar::test
