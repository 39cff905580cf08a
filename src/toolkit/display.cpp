#include "display.h"

#include "platform/output.h"

#include <QList>
#include <QMessageLogger>

#include <cstdlib>
#include <utility>

namespace quelvar::toolkit {

namespace {

// A message held back while the toolkit starts, with its own copy of the context's texts.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct StartWatch
{
    QString failure;
    QtMessageHandler previousHandler = nullptr;
    QList<HeldMessage> held;
};

StartWatch *&startWatch()
{
    static StartWatch *watch = nullptr;
    return watch;
}

void passOn(const HeldMessage &message)
{
    const QMessageLogger logger(message.file.constData(),
                                message.line,
                                message.function.constData(),
                                message.category.constData());
    switch (message.type) {
    case QtDebugMsg:
        logger.debug("%ls", qUtf16Printable(message.text));
        break;
    case QtInfoMsg:
        logger.info("%ls", qUtf16Printable(message.text));
        break;
    case QtWarningMsg:
        logger.warning("%ls", qUtf16Printable(message.text));
        break;
    default:
        logger.critical("%ls", qUtf16Printable(message.text));
        break;
    }
}

// Qt's account of why it cannot start comes first, all of it (with QT_DEBUG_PLUGINS=1, every
// plugin it tried), its last word as a critical message rather than the abort it would be; then
// the program's own line.
void holdOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    StartWatch *watch = startWatch();
    if (type != QtFatalMsg) {
        watch->held.append(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    qInstallMessageHandler(watch->previousHandler);
    for (const HeldMessage &message : std::as_const(watch->held))
        passOn(message);
    passOn({QtCriticalMsg, context.file, context.line, context.function, context.category, text});
    platform::printError(watch->failure);
    // Nothing of the half-made application object may run on the way out.
    std::_Exit(1);
}

} // namespace

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
           || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void beginStartWatch(const QString &failure)
{
    Q_ASSERT(!startWatch());
    auto *watch = new StartWatch;
    watch->failure = failure;
    startWatch() = watch;
    watch->previousHandler = qInstallMessageHandler(holdOrFail);
}

void endStartWatch()
{
    StartWatch *watch = std::exchange(startWatch(), nullptr);
    if (!watch)
        return;
    qInstallMessageHandler(watch->previousHandler);
    for (const HeldMessage &message : std::as_const(watch->held))
        passOn(message);
    delete watch;
}

} // namespace quelvar::toolkit
