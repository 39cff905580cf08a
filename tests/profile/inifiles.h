#pragma once

// Reading and writing a test's INI files as raw bytes, and printing bytes readably in failures.

#include <QByteArray>
#include <QFile>

#include <optional>
#include <ostream>

namespace quelvar::test {

// The file's bytes; nothing when there is no such file.
inline std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Writes the bytes, or removes the file when there are none.
inline bool putFile(const QString &path, const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return !QFile::exists(path) || QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(*bytes) == bytes->size();
}

} // namespace quelvar::test

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (const char c : bytes) {
        if (c == '\n')
            *os << "\\n";
        else if (c == '\r')
            *os << "\\r";
        else if (c == '\0')
            *os << "\\0";
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            *os << "\\x" << std::hex << int(static_cast<unsigned char>(c)) << std::dec;
        else
            *os << c;
    }
    *os << '"';
}

inline void PrintTo(const std::optional<QByteArray> &bytes, std::ostream *os)
{
    if (bytes)
        PrintTo(*bytes, os);
    else
        *os << "(no file)";
}
