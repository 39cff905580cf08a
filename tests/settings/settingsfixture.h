#pragma once

// What the settings tests share: the application's store file and its raw bytes.

#include "support/isolation.h"
#include "support/qtprinters.h"

#include "files/settings.h"
#include "platform/error.h"

#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

// Raw file contents as text, cut short, in failure messages.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.left(200).toStdString() << (bytes.size() > 200 ? "\"..." : "\"");
}

namespace quelvar::files {
inline void PrintTo(const SettingsRow &row, std::ostream *os)
{
    *os << row.key.left(60) << '=' << row.value.left(60);
}
} // namespace quelvar::files

namespace quelvar::test {

inline const QString kApp = QStringLiteral("Quelvar");
inline const QString kSection = QStringLiteral("Programs");

inline QString storePath()
{
    return files::settingsFilePath(kApp);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    file.write(bytes);
}

inline QList<files::SettingsRow> readRows(const QString &section = kSection)
{
    return files::GetAllSettings(kApp, section).value_or(QList<files::SettingsRow>{});
}

// Runs `operation`, which must raise error 75 with a description that names the file.
template<typename Operation>
void expectFileError(Operation operation, const QString &path = storePath())
{
    try {
        operation();
        ADD_FAILURE() << "no error raised";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), platform::PathFileAccessError);
        EXPECT_TRUE(error.description().contains(path)) << error.description();
    }
}

} // namespace quelvar::test
