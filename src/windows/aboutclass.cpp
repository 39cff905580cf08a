/*
 * Fills the one about window from the application information at each click, then shows it.
 */
#include "aboutclass.h"

#include "frmstdaboutbox.h"
#include "look.h"

#include "platform/appinfo.h"

namespace quelvar::windows {

void AboutClass::AfterClick()
{
    namespace App = platform::App;

    // An about window that is open already stays open and shows the new texts.
    frmStdAboutBox &about = frmStdAboutBox::instance();
    about.setWindowTitle(frmStdAboutBox::tr("About %1").arg(App::title()));
    about.lblApp->setCaption(App::title());
    // Each arg() fills the lowest-numbered place left, so major, minor and revision must stay in
    // this order.
    about.lblVersion->setCaption(frmStdAboutBox::tr("Version %1.%2.%3")
                                     .arg(App::major())
                                     .arg(App::minor())
                                     .arg(App::revision()));
    about.lblCopyright->setCaption(App::legalCopyright());
    about.sComments = App::comments();
    about.lblComments->setCaption(App::comments());
    // Comes last, so that a window just loaded appears with its texts in place.
    showFromMenu(about);
}

} // namespace quelvar::windows
