#include "menutext.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <QTextBoundaryFinder>

namespace quelvar::hostmodel {

namespace {

constexpr int kWidestTextInCharacters = 60;
constexpr char16_t kEllipsis = u'\u2026';
const char kCaptionProperty[] = "quelvarCaption";

// One piece of a caption that is kept or left out whole: a character as the user sees it (a
// grapheme), "&&", or an access-key mark with the character it marks.
struct Piece
{
    qsizetype start = 0; // in the caption
    qsizetype end = 0;
    int width = 0; // of what it shows
};

struct Pieces
{
    QList<Piece> list;
    qsizetype accessKey = -1; // the piece that holds the access key, if any
};

Pieces piecesOf(const QString &caption, const QFontMetrics &metrics)
{
    Pieces pieces;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, caption);
    const auto graphemeEndAfter = [&](qsizetype position) {
        graphemes.setPosition(position);
        const qsizetype end = graphemes.toNextBoundary();
        return end < 0 ? caption.size() : end;
    };
    for (qsizetype at = 0; at < caption.size();) {
        Piece piece{at};
        QString shown;
        const bool mark = caption.at(at) == u'&' && at + 1 < caption.size();
        if (mark && caption.at(at + 1) == u'&') {
            piece.end = at + 2;
            shown = QStringLiteral("&");
        } else if (mark) {
            piece.end = graphemeEndAfter(at + 1);
            shown = caption.mid(at + 1, piece.end - at - 1);
            if (pieces.accessKey < 0)
                pieces.accessKey = pieces.list.size();
        } else {
            piece.end = graphemeEndAfter(at);
            shown = caption.mid(at, piece.end - at);
        }
        piece.width = metrics.horizontalAdvance(shown);
        pieces.list.append(piece);
        at = piece.end;
    }
    return pieces;
}

// How many pieces of [from, to) fit into width, taken from the front (or from the back).
qsizetype fittingFromFront(const QList<Piece> &pieces, qsizetype from, qsizetype to, int width)
{
    qsizetype count = 0;
    for (qsizetype i = from; i < to && pieces.at(i).width <= width; ++i, ++count)
        width -= pieces.at(i).width;
    return count;
}

qsizetype fittingFromBack(const QList<Piece> &pieces, qsizetype from, qsizetype to, int width)
{
    qsizetype count = 0;
    for (qsizetype i = to - 1; i >= from && pieces.at(i).width <= width; --i, ++count)
        width -= pieces.at(i).width;
    return count;
}

int widthOf(const QList<Piece> &pieces, qsizetype from, qsizetype to)
{
    int width = 0;
    for (qsizetype i = from; i < to; ++i)
        width += pieces.at(i).width;
    return width;
}

// Ranges of pieces to keep, in order; "…" stands for each gap between them and at either end.
using Kept = QList<std::pair<qsizetype, qsizetype>>;

QString joined(const QString &caption, const Pieces &pieces, const Kept &kept)
{
    QString text;
    qsizetype next = 0;
    for (const auto &[from, to] : kept) {
        if (from == to)
            continue;
        if (from > next)
            text += kEllipsis;
        text += QStringView(caption).mid(pieces.list.at(from).start,
                                         pieces.list.at(to - 1).end - pieces.list.at(from).start);
        next = to;
    }
    if (next < pieces.list.size())
        text += kEllipsis;
    return text;
}

// The start and end of the caption within width: half of it for the start, the rest for the end.
// An access key that falls between them is kept in the middle, between two "…".
Kept keptWithin(const Pieces &pieces, int width, int ellipsisWidth)
{
    const QList<Piece> &list = pieces.list;
    const qsizetype count = list.size();
    const int room = width - ellipsisWidth;
    const qsizetype head = fittingFromFront(list, 0, count, room / 2);
    const qsizetype tail = fittingFromBack(list, head, count, room - widthOf(list, 0, head));
    const qsizetype key = pieces.accessKey;
    if (key < 0 || key < head || key >= count - tail)
        return {{0, head}, {count - tail, count}};

    const int roomAroundKey = width - 2 * ellipsisWidth - list.at(key).width;
    const qsizetype before = fittingFromFront(list, 0, key, roomAroundKey / 2);
    const qsizetype after
        = fittingFromBack(list, key + 1, count, roomAroundKey - widthOf(list, 0, before));
    // Next to the start or the end, the key joins it without a "…" between.
    return {{0, before}, {key, key + 1}, {count - after, count}};
}

} // namespace

QString withoutAccessKeys(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i; // a mark: what follows is shown ("&&" shows one "&")
        text += caption.at(i);
    }
    return text;
}

QString shortenedMenuText(const QString &caption, const QFontMetrics &metrics, int maxWidth)
{
    if (metrics.horizontalAdvance(withoutAccessKeys(caption)) <= maxWidth)
        return caption;
    const Pieces pieces = piecesOf(caption, metrics);
    const int ellipsisWidth = metrics.horizontalAdvance(QString(kEllipsis));
    // The pieces' widths add up to about the text's; kerning may make it a little wider.
    for (int width = maxWidth;; width -= ellipsisWidth) {
        const QString text = joined(caption, pieces, keptWithin(pieces, width, ellipsisWidth));
        if (width <= 0 || metrics.horizontalAdvance(withoutAccessKeys(text)) <= maxWidth)
            return text;
    }
}

namespace {
int widthLimit(const QMenu &menu, const QFontMetrics &metrics)
{
    int limit = metrics.averageCharWidth() * kWidestTextInCharacters;
    if (const QScreen *screen = menu.screen())
        limit = qMin(limit, screen->availableGeometry().width() / 3);
    return limit;
}
} // namespace

int menuTextWidthLimit(const QMenu &menu)
{
    return widthLimit(menu, QFontMetrics(menu.font()));
}

void setMenuCaption(QMenu &menu, QAction &action, const QString &caption)
{
    const QFontMetrics metrics(menu.font());
    const QString shown = shortenedMenuText(caption, metrics, widthLimit(menu, metrics));
    action.setText(shown);
    action.setProperty(kCaptionProperty, caption);
    if (shown != caption) {
        action.setToolTip(withoutAccessKeys(caption));
        menu.setToolTipsVisible(true);
    }
}

QString captionOf(const QAction &action)
{
    const QVariant caption = action.property(kCaptionProperty);
    return caption.isValid() ? caption.toString() : action.text();
}

} // namespace quelvar::hostmodel
