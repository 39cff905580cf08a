// FileExists, the check's question of the program a command line names: the file system's date
// and time of a path, every error suppressed.

#include "support/isolation.h"

#include "platform/error.h"
#include "platform/filetime.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::test;

TEST(FileExists, IsTrueExactlyWhenAPathHasADateAndTime)
{
    const QString d = scratchFolder();
    QFile file(d + "/tool");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(d).mkdir("folder"));
    ASSERT_TRUE(QFile::link(d + "/gone", d + "/dangling"));

    const struct
    {
        QString path;
        bool exists;
    } cases[] = {
        {d + "/tool", true},
        {d + "/folder", true},
        {d + "/gone", false},
        {d + "/dangling", false},
        {d + "/tool -x", false}, // a command line is no path
        {d + "/tool/x", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::FileExists(c.path), c.exists) << c.path.toStdString();
        if (!c.exists) {
            try {
                platform::FileDateTime(c.path);
                ADD_FAILURE() << "a date and time for " << c.path.toStdString();
            } catch (const platform::Error &error) {
                EXPECT_EQ(error.number(), platform::FileNotFound);
            }
        }
    }
}
