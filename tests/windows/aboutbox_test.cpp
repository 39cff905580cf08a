// The about box, opened from the host's menu.

#include "windowstest.h"

#include "support/isolation.h"

#include "platform/appinfo.h"
#include "windows/aboutclass.h"
#include "windows/frmstdaboutbox.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace quelvar::test {
namespace {

using windows::frmStdAboutBox;

class WindowsAboutBox : public WindowsTest
{
protected:
    // Opens the box as a user does, through the menu line. A test goes on after ADD_FAILURE(), and
    // the function has to return a reference, so instance() supplies a window when the menu opened
    // none.
    frmStdAboutBox &openAbout()
    {
        clickMenuLine(aboutLine());
        frmStdAboutBox *about = frmStdAboutBox::loaded();
        if (!about) {
            ADD_FAILURE() << "the About line opened no about box";
            return frmStdAboutBox::instance();
        }
        return *about;
    }

    static QString comments() { return platform::App::comments(); }
    static QString contact()
    {
        return QStringLiteral("Contact me via email at: ") + platform::App::makerEmail()
               + QStringLiteral("\r\n\r\nor visit: ") + platform::App::makerWeb();
    }

    // A click on the window's own background, off every control.
    static void clickBackground(frmStdAboutBox &about)
    {
        // Two pixels in from the bottom right corner. The check on childAt() makes sure that no
        // control lies there; when it fails, only this helper returns, and the test calling it
        // goes on.
        const QPoint spot(about.width() - 2, about.height() - 2);
        ASSERT_EQ(about.childAt(spot), nullptr);
        QTest::mouseClick(&about, Qt::LeftButton, Qt::NoModifier, spot);
    }
};

TEST_F(WindowsAboutBox, AboutLineFillsTheTextsAndShowsItModeless)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quelvar"));
    EXPECT_EQ(about.lblApp->text(), QStringLiteral("Quelvar"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 1.0.0"));
    EXPECT_EQ(about.lblCopyright->text(), platform::App::legalCopyright());
    // Spelled out here, not taken from App::comments(), so that a change to the wording itself is
    // noticed, down to the run of blanks in the middle.
    EXPECT_EQ(about.lblComments->text(),
              QStringLiteral("This VB4 Add-In has been written to provide the developer with a "
                             "quick access menu to frequently accessed programs.      Please feel "
                             "free to use this Add-In, if you have any suggestions, comments or "
                             "problems then feel free to contact me."));
    EXPECT_EQ(about.sComments, about.lblComments->text());
    // A copyright too long for its label ends in "..." and shows whole in the tool tip.
    const bool tooLong
        = about.lblCopyright->fontMetrics().horizontalAdvance(about.lblCopyright->text())
          > about.lblCopyright->contentsRect().width();
    EXPECT_EQ(about.lblCopyright->toolTip(), tooLong ? about.lblCopyright->text() : QString());
}

TEST_F(WindowsAboutBox, CopyrightShowsTheContactTextAndAnyOtherClickTheComments)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    struct Elsewhere
    {
        const char *name;
        std::function<void()> click;
    };
    const Elsewhere clicks[] = {
        {"background",
         [&] {
             clickBackground(about);
         }},
        {"lblApp",
         [&] {
             click(about.lblApp);
         }},
        {"lblVersion",
         [&] {
             click(about.lblVersion);
         }},
        {"lblFrame",
         [&] {
             // Near the corner, because the middle of the frame is covered by other labels.
             QTest::mouseClick(about.lblFrame, Qt::LeftButton, {}, QPoint(3, 3));
         }},
        {"lblComments",
         [&] {
             click(about.lblComments);
         }},
    };
    for (const Elsewhere &elsewhere : clicks) {
        SCOPED_TRACE(elsewhere.name);
        click(about.lblCopyright);
        EXPECT_EQ(about.lblComments->text(), contact());
        EXPECT_EQ(about.sComments, comments());
        elsewhere.click();
        EXPECT_EQ(about.lblComments->text(), comments());
    }
    EXPECT_TRUE(about.isVisible());
}

TEST_F(WindowsAboutBox, CopyrightTwiceKeepsTheContactTextUntilTheNextAboutClick)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    click(about.lblCopyright);
    click(about.lblCopyright);
    // The first click saved the comments in sComments, but the second saved the text shown by
    // then, the contact text. The comments are now in neither place, so the click on the
    // background restores the contact text over itself.
    EXPECT_EQ(about.sComments, contact());
    clickBackground(about);
    EXPECT_EQ(about.lblComments->text(), contact());

    // About again: the same window, with fresh texts.
    openAbout();
    EXPECT_EQ(frmStdAboutBox::loaded(), &about);
    EXPECT_EQ(about.lblComments->text(), comments());
    EXPECT_EQ(about.sComments, comments());
}

// The contact lines by keyboard: Tab from OK to the copyright, then Space or Enter on it, as a
// click; a click on the copyright leaves the focus, so Enter still presses OK after it.
TEST_F(WindowsAboutBox, TheCopyrightIsReachedByTabAndPressedBySpaceOrEnter)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    // Key focus is followed from here on, so the box has to be the active window first.
    about.activateWindow();
    EXPECT_EQ(about.focusWidget(), about.cmdOK);
    QTest::keyClick(about.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(about.focusWidget(), about.lblCopyright);
    QTest::keyClick(about.lblCopyright, Qt::Key_Space);
    EXPECT_EQ(about.lblComments->text(), contact());
    clickBackground(about);
    EXPECT_EQ(about.lblComments->text(), comments());
    // Enter goes to the control with the focus before it can count as pressing OK, so the box has
    // to be still loaded after this.
    QTest::keyClick(about.lblCopyright, Qt::Key_Return);
    EXPECT_EQ(about.lblComments->text(), contact());
    EXPECT_EQ(frmStdAboutBox::loaded(), &about) << "Enter on the copyright pressed OK";

    QTest::keyClick(about.lblCopyright, Qt::Key_Tab);
    EXPECT_EQ(about.focusWidget(), about.cmdOK);
    click(about.lblCopyright);
    EXPECT_EQ(about.focusWidget(), about.cmdOK);
    QTest::keyClick(about.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(frmStdAboutBox::loaded(), nullptr);
    // Unloading only lets go of the window; this carries out the destruction that is still
    // pending.
    flushUnloadedWindows();
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(WindowsAboutBox, DoubleClickOnCopyrightIsOneClick)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    doubleClick(about.lblCopyright);
    EXPECT_EQ(about.lblComments->text(), contact());
    // Had the second press counted as another click, sComments would hold the contact text by now,
    // as it does after two separate clicks.
    EXPECT_EQ(about.sComments, comments()) << "a double-click is not the copyright clicked twice";
    clickBackground(about);
    EXPECT_EQ(about.lblComments->text(), comments());
}

TEST_F(WindowsAboutBox, DoubleClickOnALabelIsOneClickAndOneDoubleClick)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    for (windows::FormLabel *label :
         {about.lblApp, about.lblVersion, about.lblFrame, about.lblComments, about.lblCopyright}) {
        SCOPED_TRACE(qPrintable(label->objectName()));
        // The spies are made anew for each label, so the counts below start from zero every time.
        QSignalSpy clicks(label, &windows::FormLabel::clicked);
        QSignalSpy doubleClicks(label, &windows::FormLabel::doubleClicked);
        // lblFrame shows only along its edges, around lblApp and lblVersion.
        if (label == about.lblFrame)
            QTest::mouseDClick(about.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
        else
            doubleClick(label);
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_EQ(doubleClicks.count(), 1);
    }
}

TEST_F(WindowsAboutBox, AboutClickedTwiceKeepsOneWindow)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    // A caption the box would never set itself: finding the name again below proves that the
    // second opening filled in the texts and did not merely raise the window.
    about.lblApp->setCaption(QStringLiteral("stale"));
    openAbout();
    EXPECT_EQ(frmStdAboutBox::loaded(), &about);
    EXPECT_EQ(about.lblApp->text(), QStringLiteral("Quelvar"));
    int named = 0;
    // loaded() can only tell of one window, so a second one is looked for among all top-level
    // widgets; each match adds 1.
    for (QWidget *widget : QApplication::topLevelWidgets())
        named += widget->objectName() == QStringLiteral("frmStdAboutBox");
    EXPECT_EQ(named, 1);
}

TEST_F(WindowsAboutBox, AboutLineBringsBackAMinimisedAboutBox)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    // Adding the flag to the present state leaves the other state bits as they were.
    about.setWindowState(about.windowState() | Qt::WindowMinimized);
    openAbout();
    EXPECT_EQ(frmStdAboutBox::loaded(), &about);
    EXPECT_FALSE(about.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(about.isVisible());
}

TEST_F(WindowsAboutBox, OkAndEnterUnloadEscDoesNothing)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_EQ(frmStdAboutBox::loaded(), &about);
    EXPECT_TRUE(about.isVisible());
    // Tells when the window is really destroyed. After the click on OK it is unloaded and hidden
    // but still exists, so about may be used until flushUnloadedWindows() and not after it.
    const QPointer<frmStdAboutBox> unloaded(&about);
    click(about.cmdOK);
    EXPECT_EQ(frmStdAboutBox::loaded(), nullptr);
    EXPECT_FALSE(about.isVisible());
    flushUnloadedWindows();
    EXPECT_TRUE(unloaded.isNull()) << "unloading destroys the window and its controls";

    frmStdAboutBox &again = openAbout();
    QTest::keyClick(&again, Qt::Key_Return);
    EXPECT_EQ(frmStdAboutBox::loaded(), nullptr);
    flushUnloadedWindows();

    // The close box unloads it too; the next click builds it anew.
    openAbout().close();
    EXPECT_EQ(frmStdAboutBox::loaded(), nullptr);
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(WindowsAboutBox, VersionLabelSizesItselfToItsTextAndKeepsItsRightEdge)
{
    connectHost();
    frmStdAboutBox &about = openAbout();
    // A twip is a fifteenth of a pixel here: 75 / 15 = 5, 675 / 15 = 45, 3780 / 15 = 252 and 240 /
    // 15 = 16. QRect::right() is left + width - 1, so the edge to keep is 5 + 252 - 1 = 256; a
    // label 100 wide would have to start at 157.
    const QRect designed = QRect(5, 45, 252, 16); // 75, 675, 3780 x 240 twips
    const QRect now = about.lblVersion->geometry();
    EXPECT_EQ(now.right(), designed.right());
    EXPECT_EQ(now.top(), designed.top());
    EXPECT_EQ(now.width(), about.lblVersion->sizeHint().width());
    EXPECT_LT(now.width(), designed.width());
    EXPECT_GE(now.width(),
              about.lblVersion->fontMetrics().horizontalAdvance(QStringLiteral("Version 1.0.0")));
}

// A dark colour scheme's window text is light: on the box's fixed grey it would not be read. The
// texts and borders that take no colour of their own stay dark there, as the grey was chosen with.
TEST_F(WindowsAboutBox, TextsAndBordersStayDarkOnTheGreyUnderADarkPalette)
{
    // Puts the application's palette back however the test ends, so that the dark one does not
    // reach the tests after it.
    struct PaletteForTheTest
    {
        const QPalette saved = QApplication::palette();
        ~PaletteForTheTest() { QApplication::setPalette(saved); }
    } palette;
    QPalette dark = palette.saved;
    for (const auto &[role, colour] : {std::pair{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                                       {QPalette::WindowText, QColor(Qt::white)},
                                       {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                                       {QPalette::ButtonText, QColor(Qt::white)},
                                       {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                                       {QPalette::Text, QColor(Qt::white)}})
        dark.setColor(role, colour);
    // Set before the box is opened, so that its controls are created under the dark palette.
    QApplication::setPalette(dark);

    connectHost();
    frmStdAboutBox &about = openAbout();
    const QImage image = about.grab().toImage();
    // The grey has a lightness of 192. White text would give 255 and count as light, black gives 0
    // and counts as dark, and the smoothed edges of black text on the grey fall between 0 and 192.
    // Pixels of the bare grey count as neither.
    const int grey = QColor(192, 192, 192).lightness();
    for (const QLabel *label :
         {about.lblVersion, about.lblFrame, about.lblComments, about.lblCopyright}) {
        SCOPED_TRACE(qPrintable(label->objectName()));
        int dark = 0;
        int light = 0;
        const QRect area = label->geometry();
        // QRect's bottom() and right() are the last row and column inside it, so both loops
        // include them.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                dark += lightness < grey;
                light += lightness > grey;
            }
        // Without this check, a label that drew nothing at all would pass, as it has no light
        // pixels either.
        EXPECT_GT(dark, 0);
        EXPECT_EQ(light, 0);
    }
}

} // namespace
} // namespace quelvar::test
