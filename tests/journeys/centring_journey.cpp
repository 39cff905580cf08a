// Where the add-in's windows open under a window manager: each one's outer rectangle, its frame
// included, centred on the screen to the pixel (once the window manager has framed it).

#include "journey.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace quelvar::journeys {

namespace {

struct CentringCase
{
    const char *name;
    const char *accessKey; // of the Quelvar submenu's line that opens it, or of its way there
    QString title;
    bool fromNew; // the add-program dialog, opened with New... in the programs window
};

inline void PrintTo(const CentringCase &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace

class CentringJourney : public Journey, public testing::WithParamInterface<CentringCase>
{
};

TEST_P(CentringJourney, TheWindowsFrameIsCentredOnTheScreen)
{
    const CentringCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startHost());
    std::optional<WindowId> window
        = openFromQuelvarMenu(QLatin1String(c.accessKey), c.fromNew ? kProgramsTitle : c.title);
    ASSERT_TRUE(window);
    if (c.fromNew) {
        key(QStringLiteral("alt+n"));
        window = waitForWindow(c.title);
        ASSERT_TRUE(window) << "New... opened no dialog";
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect outer;
    const bool centred = QTest::qWaitFor(
        [&] {
            const std::optional<QMargins> frame = frameExtents(*window);
            if (!frame || frame->isNull())
                return false; // not framed yet
            outer = geometry(*window).marginsAdded(*frame);
            return outer.topLeft()
                   == screen.topLeft()
                          + QPoint((screen.width() - outer.width()) / 2,
                                   (screen.height() - outer.height()) / 2);
        },
        kWaitMs);
    if (!centred)
        keepScreen(QStringLiteral("not-centred"));
    EXPECT_TRUE(centred) << "the frame is " << outer.width() << " x " << outer.height() << " at ("
                         << outer.x() << ", " << outer.y() << ") on a screen of " << screen.width()
                         << " x " << screen.height();
}

INSTANTIATE_TEST_SUITE_P(,
                         CentringJourney,
                         testing::Values(CentringCase{"ProgramsWindow", "q", kProgramsTitle, false},
                                         CentringCase{"AddProgramDialog", "q", kDialogTitle, true},
                                         CentringCase{"AboutBox", "a", kAboutTitle, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace quelvar::journeys
