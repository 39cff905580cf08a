// The application icon decodes its images on first use: whatever a window, the window manager's
// icon or a decoration asks of it, it answers as Qt's icon of the same images decoded at once
// does, at every scale of the screens.

#include "windowstest.h"

#include "toolkit/applicationicon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace quelvar::test {
namespace {

// The canvas is 300 by 300 logical units whatever the ratio: at ratio 2 it holds 600 by 600
// pixels. The ratio is set before the painter starts, so rect is read in logical units too, and
// two icons painted with the same arguments can be compared pixel by pixel.
QImage painted(const QIcon &icon, const QRect &rect, QIcon::Mode mode, qreal ratio)
{
    QImage image(QSize(300, 300) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage starts with undefined pixels; unfilled, two equal paintings could still differ
    // around the icon.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    return image;
}

class ApplicationIcon : public WindowsTest, public testing::WithParamInterface<int>
{
};

TEST_P(ApplicationIcon, AnswersAsTheIconDecodedAtOnce)
{
    const int scale = GetParam();
    if (!runsAtScale(scale))
        return;
    const QIcon expected = toolkit::applicationIconDecodedAtOnce();
    const QIcon icon = toolkit::applicationIcon();
    // Two null icons would agree in every comparison below, so the test stops here if the
    // reference has no images.
    ASSERT_FALSE(expected.isNull());
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
    EXPECT_EQ(icon.availableSizes(QIcon::Disabled, QIcon::On),
              expected.availableSizes(QIcon::Disabled, QIcon::On));

    // Besides common icon sizes, the list has an empty size, a single pixel and two sizes that are
    // not square.
    const QList<QSize> sizes = {{0, 0},
                                {1, 1},
                                {15, 15},
                                {16, 16},
                                {20, 20},
                                {22, 22},
                                {48, 48},
                                {100, 100},
                                {256, 256},
                                {300, 300},
                                {16, 40},
                                {200, 90}};
    for (const QIcon::Mode mode :
         {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (const QSize &size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << ", " << size.width() << " x " << size.height());
            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode));
            // At 1.5 the 15 by 15 size comes to 22.5 pixels a side, so the rounding has to agree
            // as well.
            for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
                const QPixmap picture = icon.pixmap(size, ratio, mode);
                const QPixmap wanted = expected.pixmap(size, ratio, mode);
                EXPECT_EQ(picture.devicePixelRatio(), wanted.devicePixelRatio()) << ratio;
                EXPECT_EQ(picture.toImage(), wanted.toImage()) << ratio;
            }
            // Without a ratio, Qt takes the application's own, which ties this check to the scale
            // the test runs at.
            EXPECT_EQ(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
            // The offset shows whether the icon keeps to the origin of the rectangle. At 300 by
            // 300 it reaches past the canvas, and both paintings are clipped alike.
            const QRect rect(QPoint(3, 5), size);
            for (const qreal ratio : {1.0, 2.0})
                EXPECT_EQ(painted(icon, rect, mode, ratio), painted(expected, rect, mode, ratio))
                    << ratio;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ApplicationIcon, testing::Values(1, 2), [](const auto &info) {
    return "Scale" + std::to_string(info.param);
});

} // namespace
} // namespace quelvar::test
