#pragma once

#include "support/isolation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The host's "VB.INI" in the test's Windows folder, written and read back as bytes.
namespace quelvar::test {

inline QString hostIniPath()
{
    return QDir(windowsFolder()).filePath(QStringLiteral("VB.INI"));
}

inline void writeHostIni(const QByteArray &bytes)
{
    QDir().mkpath(windowsFolder());
    QFile file(hostIniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Its bytes; "(no file)" when there is none, so that a missing file is not taken for an empty one.
inline QByteArray hostIniBytes()
{
    QFile file(hostIniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

} // namespace quelvar::test
