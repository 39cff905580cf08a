#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// What no command line can be, whatever program it names: one that no start could hand over.
namespace quelvar::platform {

// The longest command line, in bytes of UTF-8: execve takes no single argument (nor a program
// path) of more than 128 KiB with its terminating NUL, and one argument may be the whole line.
inline constexpr qsizetype kMaxCommandLineBytes = 128 * 1024 - 1;

// Why commandLine can start nothing: it holds a NUL (which ends any string a start hands over,
// so the program would get less than was written), or it is longer than kMaxCommandLineBytes.
// Nothing when neither. The same for a command line kept as its UTF-8.
std::optional<QString> commandLineFault(QStringView commandLine);
std::optional<QString> commandLineFault(QByteArrayView utf8);

} // namespace quelvar::platform
