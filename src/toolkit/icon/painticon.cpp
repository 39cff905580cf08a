// Paints the application icon into PNG files, one per size: quelvar-16.png ... quelvar-256.png in
// the folder given as the only argument. Run at build time; the windows ship the result as a
// resource. The picture: a menu of programs on a blue tile, with an orange arrow launching one.

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage paintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit grid.
    painter.scale(size / 64.0, size / 64.0);

    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2f, 0x6f, 0xd8));
    tile.setColorAt(1, QColor(0x17, 0x3a, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 11, 11);

    // The menu: a white panel with three program lines.
    painter.setBrush(QColor(0xf4, 0xf6, 0xfa));
    painter.drawRoundedRect(QRectF(10, 12, 34, 42), 4, 4);
    painter.setBrush(QColor(0x17, 0x3a, 0x8a));
    for (int row = 0; row < 3; ++row)
        painter.drawRoundedRect(QRectF(15, 19 + row * 11.5, 24, 5.5), 2, 2);

    // The launch: an orange arrow leaving the menu up and to the right.
    QPainterPath arrow;
    arrow.moveTo(55, 9);
    arrow.lineTo(53.5, 30.5);
    arrow.lineTo(46.5, 23.5);
    arrow.lineTo(34, 36);
    arrow.lineTo(28, 30);
    arrow.lineTo(40.5, 17.5);
    arrow.lineTo(33.5, 10.5);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0x8a, 0x3c, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xff, 0x9a, 0x1f));
    painter.drawPath(arrow);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 3;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = folder.filePath(QStringLiteral("quelvar-%1.png").arg(size));
        if (!paintIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
