// Where a start finds the program a command line names: the home folder written as a shell
// would, and nothing else expanded.

#include "support/qtprinters.h"

#include "platform/programlookup.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quelvar;

namespace {

TEST(ProgramLookup, OnlyALeadingHomeIsExpanded)
{
    const QString home = QDir::homePath();
    const struct
    {
        QString path;
        QString expanded;
    } cases[] = {
        {"~", home},
        {"~/a b", home + "/a b"},
        {"$HOME", home},
        {"$HOME/x", home + "/x"},
        {"${HOME}/x", home + "/x"},
        {"~x", "~x"},
        {"$HOMEx/y", "$HOMEx/y"},
        {"${HOME", "${HOME"},
        {"a/~/b", "a/~/b"},
        {"/$HOME", "/$HOME"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::expandHome(c.path), c.expanded) << c.path.toStdString();
}

} // namespace
