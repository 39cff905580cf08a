#include "scriptinterpreter.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::platform {

namespace {
// The kernel reads no more of the first line than this.
constexpr qint64 kFirstLineBytes = 256;

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

// 0 when the interpreter can be run, else the system's reason why not.
int interpreterError(const QString &interpreter)
{
    const QByteArray path = QFile::encodeName(interpreter);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EACCES; // what exec says of a folder or a device
    return ::access(path.constData(), X_OK) == 0 ? 0 : errno;
}
} // namespace

QString scriptInterpreter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray head = file.read(kFirstLineBytes);
    if (!head.startsWith("#!"))
        return {};
    qsizetype begin = 2;
    while (begin < head.size() && isBlankByte(head.at(begin)))
        ++begin;
    qsizetype end = begin;
    while (end < head.size() && !isBlankByte(head.at(end)) && head.at(end) != '\n'
           && head.at(end) != '\0')
        ++end;
    return QFile::decodeName(head.mid(begin, end - begin));
}

std::optional<Error> interpreterFailure(const QString &path, const QString &program)
{
    const QString interpreter = scriptInterpreter(path);
    if (interpreter.isEmpty())
        return std::nullopt;
    const int error = interpreterError(interpreter);
    if (error == 0)
        return std::nullopt;
    //: %1 is the system's reason, %2 the interpreter a script names, %3 the script.
    return Error(
        InvalidProcedureCall,
        QCoreApplication::translate("quelvar::platform", "%1: \"%2\", the interpreter of \"%3\"")
            .arg(QString::fromLocal8Bit(std::strerror(error)), interpreter, program));
}

} // namespace quelvar::platform
