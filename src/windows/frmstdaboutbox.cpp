#include "frmstdaboutbox.h"

#include "look.h"

#include "platform/appinfo.h"
#include "toolkit/application.h"
#include "toolkit/applicationicon.h"
#include "toolkit/screen.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace quelvar::windows {

namespace {

constexpr quint32 kGrey = 0x00C0C0C0;
constexpr quint32 kRed = 0x000000FF;
constexpr quint32 kBlue = 0x00FF0000;
// The platform's window-text colour when the greys were chosen. The box's grey is fixed, so its
// text is too: a dark colour scheme's light text would not be read on it.
constexpr quint32 kWindowText = 0x00000000;

void setColour(QWidget &widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

// An opaque label shows its own background (the platform's labels are opaque unless told not).
void setOpaque(FormLabel &label, const QColor &background)
{
    setColour(label, QPalette::Window, background);
    label.setAutoFillBackground(true);
}

} // namespace

frmStdAboutBox::frmStdAboutBox()
{
    setObjectName(QStringLiteral("frmStdAboutBox"));
    setUpFixedDialog(*this, 3930, 2745, TaskBar::Shown);
    setWindowIcon(toolkit::applicationIcon());
    setFont(platformFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    setColour(*this, QPalette::Window, colorFromBgr(kGrey));
    setColour(*this, QPalette::WindowText, colorFromBgr(kWindowText));
    setAutoFillBackground(true);

    // Behind lblApp and lblVersion, so created first. The opaque labels without a colour of their
    // own take the window's grey, which is what the platform's label colour (the button face)
    // was when these colours were chosen; today's light button face would set them apart.
    lblFrame = new FormLabel(QStringLiteral("lblFrame"), this);
    placeInTwips(*lblFrame, 0, 0, 3915, 915);
    lblFrame->setSingleLineBorder();
    setOpaque(*lblFrame, colorFromBgr(kGrey));

    lblApp = new FormLabel(QStringLiteral("lblApp"), this);
    lblApp->setCaption(QStringLiteral("Application"));
    placeInTwips(*lblApp, 75, 75, 3780, 585);
    lblApp->setFont(platformFont(QStringLiteral("Arial"), 12, true));
    setColour(*lblApp, QPalette::WindowText, colorFromBgr(kRed));

    lblVersion = new FormLabel(QStringLiteral("lblVersion"), this);
    lblVersion->setCaption(QStringLiteral("Version"));
    placeInTwips(*lblVersion, 75, 675, 3780, 240);
    lblVersion->setFont(platformFont(QStringLiteral("Arial"), 9.75, true));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblVersion->setAutoSize(true);

    lblComments = new FormLabel(QStringLiteral("lblComments"), this);
    lblComments->setCaption(QStringLiteral("Comments"));
    placeInTwips(*lblComments, 0, 975, 3915, 1365);
    lblComments->setSingleLineBorder();
    setOpaque(*lblComments, colorFromBgr(kGrey));
    lblComments->setFont(platformFont(QStringLiteral("MS Sans Serif"), 8.25));

    lblCopyright = new FormLabel(QStringLiteral("lblCopyright"), this);
    lblCopyright->setCaption(QStringLiteral("Copyright"));
    placeInTwips(*lblCopyright, 0, 2400, 2805, 315);
    lblCopyright->setSingleLineBorder();
    setOpaque(*lblCopyright, colorFromBgr(kGrey));
    setColour(*lblCopyright, QPalette::WindowText, colorFromBgr(kBlue));
    lblCopyright->setFont(platformFont(QStringLiteral("Arial"), 9.75));
    lblCopyright->setCursor(Qt::WhatsThisCursor);
    // The copyright is a build setting, easily longer than the label's designed width.
    lblCopyright->setElidedWhenTooLong(true);
    // What a click on it shows, the maker's contact lines, is for keyboard users too: after OK
    // in the tab order, Space or Enter on it.
    lblCopyright->setClickableByKeyboard(true);

    cmdOK = newButton(QStringLiteral("cmdOK"), tr("OK"), this);
    placeInTwips(*cmdOK, 2850, 2400, 1065, 315);
    cmdOK->setFont(platformFont(QStringLiteral("MS Sans Serif"), 8.25));
    cmdOK->setDefault(true);
    // OK first: the box opens with Enter on it, and Tab goes on to the copyright.
    setTabOrder(cmdOK, lblCopyright);
    cmdOK->setFocus();

    for (FormLabel *label : {lblApp, lblVersion, lblFrame, lblComments})
        connect(label, &FormLabel::clicked, this, handlerSlot(&frmStdAboutBox::showComments));
    connect(
        lblCopyright, &FormLabel::clicked, this, handlerSlot(&frmStdAboutBox::lblCopyright_Click));
    connect(cmdOK, &QPushButton::clicked, this, [] { unload(); });
}

void frmStdAboutBox::formLoad()
{
    toolkit::centreOnScreen(*this);
}

void frmStdAboutBox::showComments()
{
    lblComments->setCaption(sComments);
}

void frmStdAboutBox::lblCopyright_Click()
{
    // A second click in a row keeps the contact text itself as the text to return to.
    sComments = lblComments->text();
    //: %1 is the maker's e-mail address, %2 the web address; the line breaks are the platform's.
    lblComments->setCaption(tr("Contact me via email at: %1\r\n\r\nor visit: %2")
                                .arg(platform::App::makerEmail(), platform::App::makerWeb()));
}

void frmStdAboutBox::mousePressEvent(QMouseEvent *event)
{
    m_backgroundPressed = event->button() == Qt::LeftButton;
    QDialog::mousePressEvent(event);
}

void frmStdAboutBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_backgroundPressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_backgroundPressed = false;
    QDialog::mouseReleaseEvent(event);
    if (click)
        toolkit::runHandler([this] { showComments(); });
}

void frmStdAboutBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not QWidget's handler, which takes the double-click for a press and so a second click.
    event->accept();
}

void frmStdAboutBox::reject() {}

void frmStdAboutBox::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

} // namespace quelvar::windows
