#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Another user of this machine, for what only shows between two users: what one may do to the
// other's folders. Where the tests run as root there is one (made with useradd the first time it is
// asked for, and kept); elsewhere there is none, and the tests that need one skip.
namespace quelvar::test {

struct OtherUser
{
    QString name;
    uint uid = 0;
};

// The other user, or nothing (with why in *why) when there cannot be one.
std::optional<OtherUser> otherUser(QString *why = nullptr);

// Runs command as the other user (runuser), with the environment given; gives its exit status,
// -1 when it could not run or did not end, and what it wrote in *output.
int runAsOtherUser(const QStringList &command,
                   const QStringList &environment,
                   QString *output = nullptr);

// Runs the test now running once more, alone, in a new process of this test program started as
// the other user: for a test that needs someone without root's rights. Gives whether it passed;
// its output goes to this test's failure message.
bool rerunThisTestAsOtherUser();

// For a test that needs someone without root's rights: where the tests run as root, runs it as the
// other user (or skips it when there is none) and gives true, so that the caller returns at once;
// elsewhere gives false, and the test goes on here.
bool rerunAsOtherUserWhereRoot();

} // namespace quelvar::test
