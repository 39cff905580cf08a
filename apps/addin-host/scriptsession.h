#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTextStream>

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

    // Writes one line of output at once.
    void printLine(const QString &line);

signals:
    // "quit" or the end of input: every add-in is unloaded.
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
    QTextStream m_out;
    QByteArray m_pendingInput;
    QStringList m_commands;
    bool m_started = false;
    bool m_busy = false;
    bool m_endOfInput = false;
    bool m_quitting = false;
};

} // namespace quelvar::addinhost
