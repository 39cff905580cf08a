// The main of the journeys: a private X server with a window manager for this process, then a
// real Qt application on it (the test reads the clipboard and the selection through it).

#include "xserver.h"

#include "support/isolation.h"
#include "support/processes.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest does, to discover them) needs no screen.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Processes the host and the add-in start come to this process when their parents end.
    quelvar::test::becomeSubreaper();
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("WAYLAND_DISPLAY");
    quelvar::journeys::XServer server;
    if (server.start().isEmpty()) {
        std::fprintf(stderr, "No X server for the journeys: %s\n", qPrintable(server.why()));
        return 1;
    }
    // What runs before and between tests is kept away from the real user's files too.
    const quelvar::test::IsolatedEnvironment processEnvironment;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
