#include "titlewidth.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

namespace quelvar::addinhost {

namespace {
// The window menu and the minimize, maximize and close buttons, with one to spare for themes
// that add a button or wide padding.
constexpr int kTitleBarButtons = 5;
} // namespace

QString shownTitle(const QWidget *window)
{
    const QString title = window->windowTitle();
    const QString application = QGuiApplication::applicationDisplayName();
    if (application.isEmpty() || title.endsWith(application))
        return title.isEmpty() ? application : title;
    return title.isEmpty() ? application : title + QStringLiteral(" \u2014 ") + application;
}

int widthForTitle(const QString &title, const QFont &font)
{
    QFont titleFont = font;
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // A button is about as wide as the bar is high: a line of text and its padding.
    const int button = metrics.height() * 3 / 2;
    return metrics.horizontalAdvance(title) * 5 / 4 + kTitleBarButtons * button
           + 2 * metrics.averageCharWidth();
}

void fitTitle(QWidget *window)
{
    const int width = widthForTitle(shownTitle(window), window->font());
    const QSize size = window->sizeHint();
    window->resize(qMax(size.width(), width), size.height());
}

void fitTitle(QMessageBox *box)
{
    // A message box sizes itself to its text when shown, whatever it was resized to; a spacer
    // across its grid is the width it cannot go below. The frame's edges are outside the layout.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    const int width = widthForTitle(shownTitle(box), box->font());
    grid->addItem(
        new QSpacerItem(width - grid->contentsMargins().left() - grid->contentsMargins().right(),
                        0,
                        QSizePolicy::Minimum,
                        QSizePolicy::Fixed),
        grid->rowCount(),
        0,
        1,
        grid->columnCount());
}

} // namespace quelvar::addinhost
