// The about box on the screen: its title, the swap between comments and contact text, the keys.

#include "journey.h"

#include <QTest>

namespace quelvar::journeys {

namespace {

QImage commentsArea(const WindowId &about)
{
    return picture(about).copy(kLblComments);
}

// Waits until the comments area shows what `wanted` says about it (it repaints on its own time).
bool waitForComments(const WindowId &about, const std::function<bool(const QImage &)> &wanted)
{
    return QTest::qWaitFor([&] { return wanted(commentsArea(about)); }, kWaitMs);
}

} // namespace

using AboutJourney = Journey;

TEST_F(AboutJourney, CopyrightShowsTheContactAndTheBoxBringsTheCommentsBack)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    const std::optional<WindowId> about = openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle);
    ASSERT_TRUE(about);
    QImage comments;
    // Text on the grey label: more than one colour in the area.
    ASSERT_TRUE(waitForComments(*about, [&](const QImage &area) {
        comments = area;
        return !area.isNull() && area.pixel(5, 5) != area.pixel(area.width() / 2, 12);
    })) << "no comments text";

    click(*about, kLblCopyright);
    EXPECT_TRUE(waitForComments(*about, [&](const QImage &area) { return area != comments; }))
        << "a click on the copyright did not change the comments area";
    click(*about, kLblApp);
    EXPECT_TRUE(waitForComments(*about, [&](const QImage &area) { return area == comments; }))
        << "a click on the box did not bring the comments back";

    // A double click is one click and one double click: the comments still come back.
    click(*about, kLblCopyright, 2);
    EXPECT_TRUE(waitForComments(*about, [&](const QImage &area) { return area != comments; }));
    click(*about, kLblComments.center());
    EXPECT_TRUE(waitForComments(*about, [&](const QImage &area) { return area == comments; }))
        << "after a double click on the copyright the comments did not come back";

    // Esc does nothing in the about box: it is still there to take the next click.
    key(QStringLiteral("Escape"));
    click(*about, kLblCopyright);
    EXPECT_TRUE(waitForComments(*about, [&](const QImage &area) { return area != comments; }))
        << "Esc closed the about box";
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitForNoWindow(kAboutTitle)) << "Enter did not close the about box";
}

TEST_F(AboutJourney, TheCloseBoxClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    const std::optional<WindowId> about = openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle);
    ASSERT_TRUE(about);
    clickCloseBox(*about);
    EXPECT_TRUE(waitForNoWindow(kAboutTitle));
    // Unloaded, not hidden: it comes back fresh.
    EXPECT_TRUE(openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle));
}

} // namespace quelvar::journeys
