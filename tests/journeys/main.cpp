// The main of the journeys: a private X server with a window manager for this process, then a
// real Qt application on it (the test reads the clipboard and the selection through it). Where
// no X server can be started (a package build's test step) every journey is skipped with one
// line saying why, so that plain ctest passes; QUELVAR_REQUIRE_JOURNEYS=1 (scripts/test sets it)
// makes that a failure instead.

#include "journey.h"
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
        if (qgetenv("QUELVAR_REQUIRE_JOURNEYS") == "1") {
            std::fprintf(stderr, "No X server for the journeys: %s\n", qPrintable(server.why()));
            return 1;
        }
        quelvar::journeys::skipEveryJourney(QStringLiteral("No X server for the journeys: ")
                                            + server.why());
        std::fprintf(stderr, "%s\n", qPrintable(quelvar::journeys::everyJourneySkipped()));
        return RUN_ALL_TESTS();
    }
    // What runs before and between tests is kept away from the real user's files too.
    const quelvar::test::IsolatedEnvironment processEnvironment;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
