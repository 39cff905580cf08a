/*
 * Sends a program's output and error lines through C stdio. writeOut and flushOut share one
 * process-wide failed flag: once either fails, both return false without touching stdout again.
 * Error lines skip that flag, so the failure itself can still be told, and the name put before
 * them is whatever takeProgramName stored last, empty until then.
 */
#include "output.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quelvar::platform {

namespace {

bool &outputFailed()
{
    static bool failed = false;
    return failed;
}

// Said once, with the reason of the write that failed.
bool outputFailedWith(int error)
{
    if (!outputFailed()) {
        outputFailed() = true;
        printError(QStringLiteral("write error: ") + QString::fromLocal8Bit(std::strerror(error)));
    }
    return false;
}

QString &startedAs()
{
    static QString name;
    return name;
}

} // namespace

QString programName()
{
    return startedAs();
}

void takeProgramName(const char *argument0)
{
    startedAs() = QFileInfo(QString::fromLocal8Bit(argument0)).fileName();
}

bool writeOut(QByteArrayView bytes)
{
    if (outputFailed())
        return false;
    // fwrite need not set errno on a short count, so a leftover value could name the wrong reason;
    // a 0 is reported as EIO.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        return outputFailedWith(errno ? errno : EIO);
    return true;
}

bool flushOut()
{
    if (outputFailed())
        return false;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return outputFailedWith(errno ? errno : EIO);
    return true;
}

bool printLine(const QString &text)
{
    return writeOut(QString(text + u'\n').toLocal8Bit()) && flushOut();
}

void printErrorLine(const QString &text)
{
    const QByteArray bytes = QString(text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void printError(const QString &text)
{
    printErrorLine(programName() + QStringLiteral(": ") + text);
}

} // namespace quelvar::platform
