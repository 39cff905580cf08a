// How the windows look: places and sizes from twips, window frames, fonts, colours, icon,
// centring. The offscreen platform has 96 logical DPI (15 twips a pixel) and an 800 x 800 screen.

#include "windowstest.h"

#include "toolkit/fixedsizewindows.h"
#include "toolkit/screen.h"
#include "windows/frmmaint.h"
#include "windows/frmquelvar.h"
#include "windows/frmstdaboutbox.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace quelvar::test {
namespace {

using windows::frmMaint;
using windows::frmQuelvar;
using windows::frmStdAboutBox;

class WindowsLook : public WindowsTest
{
};

struct Control
{
    const char *name;
    QString text;
    QRect twips; // left, top, width, height
};

QString textOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *textBox = qobject_cast<const QLineEdit *>(widget))
        return textBox->text();
    return {};
}

void expectControls(const QWidget &window, const QList<Control> &controls)
{
    for (const Control &control : controls) {
        SCOPED_TRACE(control.name);
        const auto *widget = window.findChild<QWidget *>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), &window);
        EXPECT_EQ(textOf(widget), control.text);
        const QRect &t = control.twips;
        EXPECT_EQ(widget->geometry(),
                  QRect(qRound(t.x() / 15.0),
                        qRound(t.y() / 15.0),
                        qRound(t.width() / 15.0),
                        qRound(t.height() / 15.0)));
    }
}

// A fixed dialog frame without minimise and maximise buttons, client area as designed, centred.
void expectFixedDialog(const QDialog &window, const char *name, QSize clientTwips, bool inTaskBar)
{
    EXPECT_EQ(window.objectName(), QString::fromLatin1(name));
    const QSize client(clientTwips.width() / 15, clientTwips.height() / 15);
    EXPECT_EQ(window.size(), client);
    EXPECT_EQ(window.minimumSize(), client);
    EXPECT_EQ(window.maximumSize(), client);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, inTaskBar ? Qt::Window : Qt::Dialog);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // Offscreen windows have no frame: the outer size is the client size.
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(window.frameGeometry().topLeft(),
              QPoint((screen.width() - window.frameGeometry().width()) / 2,
                     (screen.height() - window.frameGeometry().height()) / 2));
}

void expectFont(const QWidget *widget, qreal points, bool bold)
{
    ASSERT_NE(widget, nullptr);
    SCOPED_TRACE(qPrintable(widget->objectName()));
    const QFontInfo info(widget->font());
    EXPECT_TRUE(QFontDatabase::families().contains(info.family())) << qPrintable(info.family());
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), points);
    EXPECT_EQ(widget->font().bold(), bold);
}

TEST(WindowsScreen, TwipsBecomePixelsWithTheLogicalDpi)
{
    EXPECT_EQ(toolkit::twipsToPixelsX(1440), 96);
    EXPECT_EQ(toolkit::twipsToPixelsY(15), 1);
    EXPECT_EQ(toolkit::twipsToPixelsX(275), 18); // 18.3
    EXPECT_EQ(toolkit::twipsToPixelsX(1065), 71);
    EXPECT_EQ(toolkit::twipsToPixels(3840, 105, 275, 275), QRect(256, 7, 18, 18));
    EXPECT_EQ(toolkit::pixelsToTwipsX(96), 1440);
    EXPECT_EQ(toolkit::screenWidth(), 800 * 15);
    EXPECT_EQ(toolkit::screenHeight(), 800 * 15);
}

TEST_F(WindowsLook, AddProgramDialog)
{
    frmMaint &dialog = frmMaint::instance();
    expectFixedDialog(dialog, "frmMaint", QSize(4185, 1185), false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add new program..."));
    // The icon comes from the resource, in every size it is painted in.
    for (int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/quelvar/quelvar-%1.png").arg(size))) << size;
        EXPECT_EQ(dialog.windowIcon().pixmap(size).size(), QSize(size, size)) << size;
    }
    expectControls(dialog,
                   {{"txtProgram", QString(), QRect(675, 75, 3465, 315)},
                    {"cmdBrowse", QStringLiteral("..."), QRect(3840, 105, 275, 275)},
                    {"txtCaption", QString(), QRect(675, 450, 3465, 315)},
                    {"cmdOK", QStringLiteral("&OK"), QRect(1875, 825, 1065, 315)},
                    {"cmdCancel", QStringLiteral("&Cancel"), QRect(3075, 825, 1065, 315)},
                    {"lblLabel(0)", QStringLiteral("Program"), QRect(0, 150, 615, 240)},
                    {"lblLabel(1)", QStringLiteral("Caption"), QRect(0, 525, 615, 240)}});
    EXPECT_TRUE(dialog.cmdOK->isDefault());
    EXPECT_FALSE(dialog.cmdCancel->isDefault());
    expectFont(dialog.cmdBrowse, 8.25, false);
    // The browse button lies in front of the text box.
    const QObjectList &children = dialog.children();
    EXPECT_GT(children.indexOf(dialog.cmdBrowse), children.indexOf(dialog.txtProgram));
    EXPECT_EQ(dialog.childAt(dialog.cmdBrowse->geometry().center()), dialog.cmdBrowse);
    // Every control fits in the client area.
    for (const QWidget *control : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(dialog.rect().contains(control->geometry()))
            << qPrintable(control->objectName());
}

TEST_F(WindowsLook, ProgramsWindow)
{
    frmQuelvar &window = frmQuelvar::instance();
    expectFixedDialog(window, "frmQuelvar", QSize(3525, 2310), false);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quelvar Programs"));
    EXPECT_FALSE(window.windowIcon().isNull());
    expectControls(window,
                   {{"lstPrograms", QString(), QRect(75, 75, 3390, 1815)},
                    {"cmdNew", QStringLiteral("&New..."), QRect(75, 1950, 1065, 315)},
                    {"cmdDelete", QStringLiteral("&Delete"), QRect(1200, 1950, 1065, 315)},
                    {"cmdClose", QStringLiteral("&Close"), QRect(2400, 1950, 1065, 315)}});
    EXPECT_TRUE(window.cmdClose->isDefault());
    EXPECT_TRUE(window.lstPrograms->isSortingEnabled());
    for (const QWidget *control : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(window.rect().contains(control->geometry()))
            << qPrintable(control->objectName());
}

TEST_F(WindowsLook, AboutBox)
{
    frmStdAboutBox &about = frmStdAboutBox::instance();
    expectFixedDialog(about, "frmStdAboutBox", QSize(3930, 2745), true);
    // The design texts, before AboutClass fills them in.
    expectControls(about,
                   {{"lblApp", QStringLiteral("Application"), QRect(75, 75, 3780, 585)},
                    {"lblFrame", QString(), QRect(0, 0, 3915, 915)},
                    {"lblComments", QStringLiteral("Comments"), QRect(0, 975, 3915, 1365)},
                    {"lblCopyright", QStringLiteral("Copyright"), QRect(0, 2400, 2805, 315)},
                    {"cmdOK", QStringLiteral("OK"), QRect(2850, 2400, 1065, 315)}});
    EXPECT_TRUE(about.cmdOK->isDefault());
    EXPECT_TRUE(about.windowTitle().isEmpty());

    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(about.autoFillBackground());
    EXPECT_EQ(about.lblApp->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(about.lblCopyright->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(about.lblComments->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_FALSE(about.lblApp->autoFillBackground());
    EXPECT_FALSE(about.lblVersion->autoFillBackground());
    EXPECT_TRUE(about.lblFrame->autoFillBackground());
    EXPECT_TRUE(about.lblComments->autoFillBackground());
    EXPECT_TRUE(about.lblComments->wordWrap());
    EXPECT_EQ(about.lblCopyright->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_TRUE(about.lblVersion->alignment() & Qt::AlignRight);
    EXPECT_TRUE(about.lblVersion->autoSize());
    for (const QLabel *bordered : {about.lblFrame, about.lblComments, about.lblCopyright})
        EXPECT_EQ(bordered->frameShape(), QFrame::Box) << qPrintable(bordered->objectName());

    // lblFrame lies behind lblApp and lblVersion.
    EXPECT_EQ(about.childAt(about.lblApp->geometry().center()), about.lblApp);
    EXPECT_EQ(about.childAt(about.lblVersion->geometry().center()), about.lblVersion);

    expectFont(&about, 8.25, true);
    expectFont(about.lblApp, 12, true);
    expectFont(about.lblVersion, 9.75, true);
    expectFont(about.lblComments, 8.25, false);
    expectFont(about.lblCopyright, 9.75, false);
    expectFont(about.cmdOK, 8.25, false);
}

// Window managers minimise windows that say they have no minimise button; a minimised modal dialog
// would leave every window of the add-in blocked and out of reach, so it comes straight back.
TEST_F(WindowsLook, MinimisedModalDialogComesBack)
{
    whileModal([] { frmMaint::showModal(); },
               [] {
                   frmMaint *dialog = frmMaint::loaded();
                   ASSERT_NE(dialog, nullptr);
                   dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
                   QCoreApplication::processEvents();
                   EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
                   EXPECT_TRUE(dialog->isVisible());
                   dialog->cmdCancel->click();
               });
    flushUnloadedWindows();
}

// A fixed-size window that a compositor maximises anyway (its decoration's button on Wayland)
// takes the size it is given while maximised, and its fixed size comes back only once it has that
// size again: a resize that comes while it is not maximised but still has the maximised size (here
// minimised from maximised) leaves it free, or the window would shrink while the compositor still
// has it maximised.
TEST(WindowsFixedSize, AMaximisedWindowIsFreeUntilItHasItsOwnSizeBack)
{
    QDialog window;
    window.setFixedSize(300, 200);
    window.show();
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    toolkit::honourMaximiseOnAnyPlatform(handle);
    const QSize fixed(300, 200);
    const auto free = std::pair(QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const auto limits = [&window] {
        return std::pair(window.minimumSize(), window.maximumSize());
    };
    // As the platform delivers a resize to the size the window has.
    const auto resized = [handle] {
        QResizeEvent event(handle->size(), handle->size());
        QCoreApplication::sendEvent(handle, &event);
    };

    handle->setWindowStates(Qt::WindowMaximized);
    EXPECT_EQ(limits(), free) << "maximised";
    QCoreApplication::processEvents();
    EXPECT_NE(handle->size(), fixed);
    resized();
    EXPECT_EQ(limits(), free) << "resized while maximised";

    handle->setWindowStates(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_NE(handle->size(), fixed);
    resized();
    EXPECT_EQ(limits(), free) << "minimised, still at the maximised size";

    handle->setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(handle->size(), fixed);
    EXPECT_EQ(limits(), std::pair(fixed, fixed)) << "restored to its own size";
}

// The platform draws a label's single-line border in the window-text colour whatever colour its
// text has, and keeps the text a little inside it, as in every bordered label of the about box; at
// every scale, so each device pixel of the border has that colour (the copyright's blue text
// colour once showed through its inner half at twice the size).
class WindowsLookAtScale : public WindowsTest, public testing::WithParamInterface<int>
{
};

TEST_P(WindowsLookAtScale, AboutBoxBordersAreInTheWindowTextColourWithTheTextInsideThem)
{
    const int scale = GetParam();
    if (!runsAtScale(scale))
        return;
    frmStdAboutBox &about = frmStdAboutBox::instance();
    about.lblCopyright->setCaption(QStringLiteral("\u00A9 Quelvar"));
    const QImage image = about.grab().toImage();
    const QColor border = QApplication::palette().color(QPalette::WindowText);
    const QColor grey(192, 192, 192);
    const int line = scale;      // device pixels of a one-pixel border
    const int inset = 2 * scale; // of background between a border and its text

    for (const QLabel *label : {about.lblFrame, about.lblComments, about.lblCopyright}) {
        SCOPED_TRACE(qPrintable(label->objectName()));
        const QRect outer(label->geometry().topLeft() * scale, label->size() * scale);
        const QRect inner = outer.adjusted(line, line, -line, -line);
        int wrongBorder = 0;
        for (int y = outer.top(); y <= outer.bottom(); ++y)
            for (int x = outer.left(); x <= outer.right(); ++x)
                wrongBorder += !inner.contains(x, y) && image.pixelColor(x, y) != border;
        EXPECT_EQ(wrongBorder, 0);

        if (label->text().isEmpty())
            continue;
        int textInInset = 0;
        int textPixels = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const bool text = image.pixelColor(x, y) != grey;
                textPixels += text;
                textInInset += text && (x < inner.left() + inset || y < inner.top() + inset);
            }
        EXPECT_GT(textPixels, 0);
        EXPECT_EQ(textInInset, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(, WindowsLookAtScale, testing::Values(1, 2, 3), [](const auto &info) {
    return "Scale" + std::to_string(info.param);
});

} // namespace
} // namespace quelvar::test
