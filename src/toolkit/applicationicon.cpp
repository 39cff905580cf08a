#include "applicationicon.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace quelvar::toolkit {

namespace {

// Qt decodes every image of an icon made from files as they are added: for these seven, a
// millisecond and a half, longer than the rest of an add-in's start, which shows no window. This
// engine decodes them when the icon is first asked for a picture or a size. Each answer is the
// decoded icon's own, asked at the scale of 1: its images all are at that scale, so the scale
// of a request never changes which of them answers.
class DecodedOnFirstUse : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }

    // The decoded icon's actual size for the size itself, which QIcon::actualSize would scale by
    // the screen's ratio once more: the size of its picture for that size, the same choice of
    // image fitted the same way. An empty request has no picture, and no ratio changes it.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = pixmap(size, mode, state);
        return picture.isNull() ? decoded().actualSize(size, mode, state) : picture.size();
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().availableSizes(mode, state);
    }

    bool isNull() override { return decoded().isNull(); }

    QString key() const override { return QStringLiteral("QuelvarApplicationIcon"); }

    QIconEngine *clone() const override { return new DecodedOnFirstUse(*this); }

private:
    const QIcon &decoded()
    {
        if (!m_decoded)
            m_decoded = applicationIconDecodedAtOnce();
        return *m_decoded;
    }

    std::optional<QIcon> m_decoded;
};

} // namespace

QIcon applicationIconDecodedAtOnce()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/quelvar/quelvar-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon applicationIcon()
{
    return QIcon(new DecodedOnFirstUse);
}

} // namespace quelvar::toolkit
