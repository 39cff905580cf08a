#pragma once

// What the fault tests share: raw file bytes, a way to make a file or folder unwritable that holds
// for root too, the rows of the host's add-in menu, and a fixture for sessions of the real host.

#include "support/hostsession.h"

#include "store/programstore.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.left(300).toStdString() << (bytes.size() > 300 ? "\"..." : "\"");
}

namespace quelvar::test {

QByteArray fileBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);
// The names in a folder, hidden ones too; for checking that a failed write left nothing behind.
QStringList folderEntries(const QString &folder);

// Tests run as root, whom permission bits do not stop. The file system's immutable attribute
// does: while it is set nobody may change the file, or add, remove or rename anything in the
// folder. Setting it needs CAP_LINUX_IMMUTABLE and a file system that has it (ext4, xfs, btrfs).
class ImmutableFlag
{
public:
    explicit ImmutableFlag(const QString &path);
    ~ImmutableFlag();
    ImmutableFlag(const ImmutableFlag &) = delete;
    ImmutableFlag &operator=(const ImmutableFlag &) = delete;

    bool isSet() const { return m_set; }
    // Why it could not be set.
    QString failure() const { return m_failure; }

private:
    QString m_path;
    bool m_set = false;
    QString m_failure;
};

QString storeFile();   // the program store's file
QString hostIniFile(); // "VB.INI" in the Windows folder

QString callCommand(const char *operation);

// Sessions of the real host with the real add-in. This process is the subreaper of everything
// they start, so an add-in whose host died comes here and its end can be seen for sure; every
// add-in process learned is killed at the end.
class HostSessionTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    HostSession &startHost();

    std::unique_ptr<HostSession> host;
};

} // namespace quelvar::test
