#include "formlabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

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

QString FormLabel::elidedText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void FormLabel::updateToolTip()
{
    if (m_elided)
        setToolTip(elidedText() != text() ? text() : QString());
}

void FormLabel::paintEvent(QPaintEvent *event)
{
    if (!m_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter,
                          contentsRect(),
                          int(alignment()),
                          palette(),
                          isEnabled(),
                          elidedText(),
                          foregroundRole());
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
