#include "commandlinelimit.h"

#include <QCoreApplication>

namespace quelvar::platform {

namespace {

// The UTF-8 length of text, exact when it could be too long: a unit below U+0080 is one byte,
// below U+0800 two, a surrogate pair four and any other unit three.
qsizetype utf8Length(QStringView text)
{
    if (text.size() * 3 <= kMaxCommandLineBytes)
        return text.size(); // within the limit whatever it holds
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                 && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

std::optional<QString> fault(bool holdsNul, qsizetype bytes)
{
    if (holdsNul)
        return QCoreApplication::translate(
            "quelvar::platform",
            "The command line holds a NUL character, which would cut off what follows it");
    if (bytes > kMaxCommandLineBytes)
        //: %1 is the command line's length, %2 the most a program can be given.
        return QCoreApplication::translate("quelvar::platform",
                                           "The command line is %1 bytes long: no program can be "
                                           "given more than %2 bytes in one argument")
            .arg(bytes)
            .arg(kMaxCommandLineBytes);
    return std::nullopt;
}

} // namespace

std::optional<QString> commandLineFault(QStringView commandLine)
{
    return fault(commandLine.contains(QChar(0)), utf8Length(commandLine));
}

std::optional<QString> commandLineFault(QByteArrayView utf8)
{
    return fault(utf8.contains('\0'), utf8.size());
}

} // namespace quelvar::platform
