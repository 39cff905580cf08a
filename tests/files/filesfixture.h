#pragma once

// What the file layer's tests share: the three files, their bytes, and a folder's entries.

#include "support/isolation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.left(300).toStdString() << (bytes.size() > 300 ? "\"..." : "\"");
}

namespace quelvar::test {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// Hidden ones too: a temporary or lock file left behind shows here.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The permission bits of path; -1 when there is nothing.
inline int modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Who owns a file: its user and group.
struct Owner
{
    uid_t uid = 0;
    gid_t gid = 0;
    friend bool operator==(const Owner &, const Owner &) = default;
};

inline void PrintTo(const Owner &owner, std::ostream *os)
{
    *os << owner.uid << ':' << owner.gid;
}

// The owner of path itself (of a link, not of what it leads to).
inline Owner ownerOf(const QString &path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return {info.st_uid, info.st_gid};
}

inline QString hostIniPath()
{
    return QDir(windowsFolder()).filePath(QStringLiteral("VB.INI"));
}

} // namespace quelvar::test
