#pragma once

#include "platform/options.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QSocketNotifier;

namespace quelvar::addinhost {

class AddInLoader;

// The host without a window, driven by commands on standard input, one a line. Each command is
// finished (its reply received) before the next is read, and prints one result line; the event
// loop keeps running meanwhile, so the add-ins' calls into the host are served.
class ScriptSession : public QObject
{
    Q_OBJECT
public:
    // addInManagerLine is the host's own line of the add-in menu, which needs the window.
    ScriptSession(AddInLoader &loader, QMenu *addInMenu, QAction *addInManagerLine, int inputFd);
    ~ScriptSession() override;

    // Loads the start-up add-ins (their errors come as messages), then reads commands.
    void start(const QStringList &startupProgIds);

    // Writes one line of output at once. Once a write has failed (told on standard error), the
    // command under way is the last: the session ends as at "quit", with status 1.
    void printLine(const QString &line);

    // What the program exits with once the session has finished.
    int exitStatus() const { return m_outputFailed ? platform::writeErrorStatus : 0; }

signals:
    // "quit", the end of input or a failed write: every add-in is unloaded.
    void finished();

private:
    void readInput();
    void runNext();
    void run(const QString &line);
    void done(const QString &result);
    void finish();
    void quit();

    void load(const QStringList &words);
    void menu(const QStringList &words);
    void addIns(const QStringList &words);
    void click(const QStringList &words);
    void call(const QStringList &words);
    void unload(const QStringList &words);
    void pid(const QStringList &words);

    AddInLoader &m_loader;
    QMenu *m_addInMenu;
    QAction *m_addInManagerLine;
    int m_inputFd;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pendingInput;
    QStringList m_commands;
    bool m_started = false;
    bool m_busy = false;
    bool m_endOfInput = false;
    bool m_quitting = false;
    bool m_outputFailed = false;
};

} // namespace quelvar::addinhost
