/*
 * Runs text commands one after another against the add-in loader and prints what came of them.
 * Input is cut into lines and queued; runNext() takes a line when the session is idle, run() marks
 * it busy and picks the handler, and the handler ends in done() or finish(), at once or from the
 * loader's callback, which frees the session for the next line. A handler path that reached
 * neither would stall the session for good; only quit() leaves it busy on purpose.
 */
#include "scriptsession.h"

#include "addinloader.h"
#include "offeredaddins.h"

#include "hostmodel/hostmodel.h"
#include "toolkit/messagebox.h"

#include <QAction>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace quelvar::addinhost {

namespace {
// Keeps a text with line breaks, such as an error description, from looking like several results;
// a "\r\n" becomes two blanks.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString errorLine(const QString &description)
{
    return QStringLiteral("error: ") + description;
}

QString usage(const char *form)
{
    return errorLine(QStringLiteral("usage: ") + QLatin1String(form));
}
} // namespace

ScriptSession::ScriptSession(AddInLoader &loader,
                             QMenu *addInMenu,
                             QAction *addInManagerLine,
                             int inputFd)
    : m_loader(loader)
    , m_addInMenu(addInMenu)
    , m_addInManagerLine(addInManagerLine)
    , m_inputFd(inputFd)
{}

ScriptSession::~ScriptSession() = default;

void ScriptSession::printLine(const QString &line)
{
    // The first failure is remembered and never cleared: later lines are dropped, and runNext()
    // quits instead of taking another command.
    if (!m_outputFailed && !platform::printLine(oneLine(line)))
        m_outputFailed = true;
}

void ScriptSession::start(const QStringList &startupProgIds)
{
    // Messages may be printed while the start-up add-ins load, but no command runs until the
    // completion below clears this.
    m_busy = true;
    loadInOrder(m_loader, startupProgIds, [this] {
        m_busy = false;
        m_started = true;
        // Read only when the notifier says there is something, so a blocking descriptor never
        // blocks; a terminal it shares with the shell keeps its flags.
        m_notifier = new QSocketNotifier(m_inputFd, QSocketNotifier::Read, this);
        // Nothing has been queued yet, so the direct runNext() below matters when output failed
        // during the loads: the session then quits without waiting for input.
        connect(m_notifier, &QSocketNotifier::activated, this, &ScriptSession::readInput);
        runNext();
    });
}

void ScriptSession::readInput()
{
    char buffer[4096];
    const ssize_t count = ::read(m_inputFd, buffer, sizeof buffer);
    // Nothing to read just now, or a signal came first: the notifier fires again. Any other error
    // is treated below as the end of input.
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        // A descriptor at its end stays readable, so the notifier would otherwise fire without
        // pause.
        m_notifier->setEnabled(false);
        m_endOfInput = true;
        // A last line without a newline still counts as a command.
        if (!m_pendingInput.isEmpty())
            m_commands.append(QString::fromLocal8Bit(std::exchange(m_pendingInput, {})));
    } else {
        m_pendingInput.append(buffer, count);
        qsizetype end;
        // Only whole lines are taken; the rest waits for the next read. "menu\nlo" queues "menu"
        // and keeps "lo", which a following "ad X\n" completes to "load X". Decoding whole lines
        // also keeps a character whose bytes fall into two reads intact.
        while ((end = m_pendingInput.indexOf('\n')) >= 0) {
            m_commands.append(QString::fromLocal8Bit(m_pendingInput.left(end)));
            m_pendingInput.remove(0, end + 1);
        }
    }
    runNext();
}

void ScriptSession::runNext()
{
    // The loop goes on directly after a blank line or a command that finished inside run(); one
    // still waiting for its reply leaves m_busy set and ends it.
    while (m_started && !m_busy && !m_quitting) {
        if (m_outputFailed) {
            quit(); // nobody would read what the next commands say
        } else if (!m_commands.isEmpty()) {
            run(m_commands.takeFirst());
        } else {
            // Looked at only once the queue is empty, so commands that came before the end of
            // input still run.
            if (m_endOfInput)
                quit();
            return;
        }
    }
}

void ScriptSession::done(const QString &result)
{
    printLine(result);
    finish();
}

void ScriptSession::finish()
{
    // Input arriving before the timer fires may already start the next command; the timer's call
    // is then harmless, since runNext() checks the flags afresh.
    m_busy = false;
    // Later, not from inside the completion: the loader may still be finishing its own work.
    QTimer::singleShot(0, this, &ScriptSession::runNext);
}

void ScriptSession::run(const QString &line)
{
    // Runs of blanks shrink to one and separate the words, so no argument can contain a blank. A
    // blank line returns before m_busy is set, as nothing would clear it again.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    // Set before the handler is called, because a handler may finish before it returns; set
    // afterwards, it would undo that and block the queue.
    m_busy = true;
    const QString &command = words.first();
    if (command == QLatin1String("load"))
        load(words);
    else if (command == QLatin1String("menu"))
        menu(words);
    else if (command == QLatin1String("addins"))
        addIns(words);
    else if (command == QLatin1String("click"))
        click(words);
    else if (command == QLatin1String("call"))
        call(words);
    else if (command == QLatin1String("unload"))
        unload(words);
    else if (command == QLatin1String("pid"))
        pid(words);
    else if (command == QLatin1String("quit"))
        words.size() == 1 ? quit() : done(usage("quit"));
    else
        done(errorLine(QStringLiteral("unknown command: ") + line.trimmed()));
}

void ScriptSession::load(const QStringList &words)
{
    if (words.size() != 2)
        return done(usage("load PROGID"));
    const QString &progId = words.at(1);
    if (m_loader.isLoaded(progId))
        return done(errorLine(QStringLiteral("%1 is already loaded").arg(progId)));
    // An outcome that holds a value is the error; an empty one means success. The name is captured
    // by copy, since the words belong to run() and may be gone when the reply comes.
    m_loader.load(progId, [this, progId](const Outcome &outcome) {
        done(outcome ? errorLine(outcome->description()) : QStringLiteral("loaded ") + progId);
    });
}

void ScriptSession::menu(const QStringList &words)
{
    if (words.size() != 1)
        return done(usage("menu"));
    for (const QString &row : hostmodel::describeMenu(m_addInMenu))
        printLine(row);
    // The rows are the result, so there is no closing line; an empty menu prints nothing.
    finish();
}

void ScriptSession::addIns(const QStringList &words)
{
    if (words.size() != 1)
        return done(usage("addins"));
    QList<OfferedAddIn> offered;
    // The list is built before anything is printed, so an error gives one error line and never
    // half a list.
    try {
        offered = offeredAddIns(m_loader);
    } catch (const platform::Error &error) {
        return done(errorLine(error.description()));
    }
    // The description last, since it has blanks of its own.
    for (const OfferedAddIn &addIn : std::as_const(offered)) {
        // Gives "Foo.Bar loaded My tools"; without a description the trailing blank is trimmed,
        // leaving "Foo.Bar loaded".
        printLine(QStringList{addIn.progId,
                              addIn.loaded ? QStringLiteral("loaded") : QStringLiteral("unloaded"),
                              addIn.description}
                      .join(u' ')
                      .trimmed());
    }
    finish();
}

void ScriptSession::click(const QStringList &words)
{
    if (words.size() != 2)
        return done(usage("click POSITION"));
    const QString &position = words.at(1);
    QAction *line = hostmodel::actionAt(m_addInMenu, position);
    if (!line)
        return done(errorLine(QStringLiteral("there is no menu entry at %1").arg(position)));
    if (line->menu())
        return done(errorLine(QStringLiteral("%1 is a submenu, not a line").arg(position)));
    // This line belongs to the host and not to an add-in, so it is turned away before the loader
    // is asked to click it.
    if (line == m_addInManagerLine)
        return done(errorLine(QStringLiteral("the Add-In Manager needs the host's window")));
    m_loader.click(line, [this, position](const Outcome &outcome) {
        done(outcome ? errorLine(outcome->description()) : QStringLiteral("clicked ") + position);
    });
}

void ScriptSession::call(const QStringList &words)
{
    if (words.size() != 3)
        return done(usage("call PROGID OPERATION"));
    const QString &progId = words.at(1);
    const QString &operation = words.at(2);
    if (!m_loader.isLoaded(progId))
        return done(errorLine(QStringLiteral("%1 is not loaded").arg(progId)));
    m_loader.call(progId, operation, [this, operation](const Outcome &outcome) {
        done(outcome ? errorLine(outcome->description()) : QStringLiteral("called ") + operation);
    });
}

void ScriptSession::unload(const QStringList &words)
{
    if (words.size() != 2)
        return done(usage("unload PROGID"));
    const QString &progId = words.at(1);
    if (!m_loader.isLoaded(progId))
        return done(errorLine(QStringLiteral("%1 is not loaded").arg(progId)));
    m_loader.unload(progId, [this, progId](const Outcome &outcome) {
        done(outcome ? errorLine(outcome->description()) : QStringLiteral("unloaded ") + progId);
    });
}

void ScriptSession::pid(const QStringList &words)
{
    if (words.size() != 2)
        return done(usage("pid PROGID"));
    const QString &progId = words.at(1);
    if (!m_loader.isLoaded(progId))
        return done(errorLine(QStringLiteral("%1 is not loaded").arg(progId)));
    // The loader answers this directly, so the command finishes without a callback.
    done(QStringLiteral("pid %1").arg(m_loader.processId(progId)));
}

void ScriptSession::quit()
{
    // Never cleared, so runNext() takes nothing more: commands still queued behind "quit" are
    // dropped. The finished signal waits for unloadAll() to report completion.
    m_quitting = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    unloadAll(m_loader, [this] { emit finished(); });
}

} // namespace quelvar::addinhost
