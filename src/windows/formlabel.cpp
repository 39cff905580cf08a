#include "formlabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace quelvar::windows {

FormLabel::FormLabel(const QString &objectName, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

void FormLabel::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    // A label that sizes itself grows instead of wrapping.
    setWordWrap(!autoSize);
    if (autoSize)
        fitToText();
}

void FormLabel::setSingleLineBorder()
{
    // A frame of its own gives the text QLabel's inset from the border.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    m_singleLineBorder = true;
    update();
}

void FormLabel::setCaption(const QString &caption)
{
    setText(caption);
    if (m_autoSize)
        fitToText();
    updateToolTip();
}

void FormLabel::setElidedWhenTooLong(bool elided)
{
    m_elided = elided;
    setWordWrap(!elided && !m_autoSize);
    updateToolTip();
    update();
}

// Where QLabel puts its text: within the margin and, for a label with a border and no indent of
// its own, half an "x" in from the border on the sides the text is aligned to.
QRect FormLabel::textRect() const
{
    const int m = margin();
    QRect rect = contentsRect().adjusted(m, m, -m, -m);
    int inset = indent();
    if (inset < 0 && frameWidth() > 0)
        inset = fontMetrics().horizontalAdvance(u'x') / 2 - m;
    if (inset > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + inset);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - inset);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + inset);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - inset);
    }
    return rect;
}

QString FormLabel::elidedText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

void FormLabel::updateToolTip()
{
    if (m_elided)
        setToolTip(elidedText() != text() ? text() : QString());
}

void FormLabel::setClickableByKeyboard(bool clickable)
{
    // Not by a click: Enter after a click on the label still presses the default button.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

void FormLabel::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                       || event->key() == Qt::Key_Enter;
    if (focusPolicy() != Qt::NoFocus && press && !event->isAutoRepeat()) {
        // Taken here: Enter would otherwise press the window's default button.
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void FormLabel::paintEvent(QPaintEvent *event)
{
    if (m_elided) {
        QPainter painter(this);
        drawFrame(&painter);
        style()->drawItemText(&painter,
                              textRect(),
                              int(alignment()),
                              palette(),
                              isEnabled(),
                              elidedText(),
                              foregroundRole());
    } else {
        QLabel::paintEvent(event);
    }
    if (m_singleLineBorder) {
        // QFrame draws a plain frame in the text's colour; the platform's border is the window's.
        // Filled rather than stroked, so that it covers the frame's every device pixel at any
        // scale (a pen of one pixel is centred on the edge and covers half of it at twice the
        // size).
        QPainter painter(this);
        const int width = frameWidth();
        const QRegion border
            = QRegion(rect()) - QRegion(rect().adjusted(width, width, -width, -width));
        for (const QRect &part : border)
            painter.fillRect(part, window()->palette().color(QPalette::WindowText));
    }
    if (hasFocus()) {
        QPainter painter(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void FormLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void FormLabel::fitToText()
{
    const QRect before = geometry();
    const QSize wanted = sizeHint();
    QRect after(before.topLeft(), wanted);
    if (alignment() & Qt::AlignRight)
        after.moveRight(before.right());
    setGeometry(after);
}

void FormLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void FormLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // QWidget's own handler takes the double-click for a press, which made it a second Click.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

void FormLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace quelvar::windows
