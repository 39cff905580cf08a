#pragma once

#include <QLabel>

namespace quelvar::windows {

// A label as the platform has them: plain text (an "&" is shown as it is), wrapped at word
// boundaries within its width, and a Click when the mouse is pressed and released on it. A
// double-click is one Click and then a DblClick: its second press starts no Click of its own.
class FormLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FormLabel(const QString &objectName, QWidget *parent);

    // Sizing itself to its text whenever the caption changes; a right-aligned label keeps its
    // right edge, so that its text stays where it was designed to end.
    void setAutoSize(bool autoSize);
    bool autoSize() const { return m_autoSize; }

    // The platform's single-line border (BorderStyle 1), drawn in the window-text colour of the
    // label's window whatever colour its text has.
    void setSingleLineBorder();

    // Sets the text (the platform's Caption).
    void setCaption(const QString &caption);

    // Keeping the text on one line and ending it with "..." where it does not fit, the whole text
    // then in the tool tip: for a label whose text is a build setting of any length.
    void setElidedWhenTooLong(bool elided);

    // Taking the focus with Tab, as a button does, its focus drawn around the text: Space or Enter
    // is then a Click, so what a click on it shows is reached by keyboard too.
    void setClickableByKeyboard(bool clickable);

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToText();
    QRect textRect() const;
    QString elidedText() const;
    void updateToolTip();

    bool m_autoSize = false;
    bool m_elided = false;
    bool m_singleLineBorder = false;
    bool m_pressed = false;
};

} // namespace quelvar::windows
