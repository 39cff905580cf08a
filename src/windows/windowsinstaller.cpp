/*
 * Gives the add-in one object without state of its own, which passes each request about the
 * windows on to the window classes or to the common unload. Installing it also sets what is shown
 * while a save waits for a lock.
 */
#include "windowsinstaller.h"

#include "aboutclass.h"
#include "frmmaint.h"
#include "frmquelvar.h"
#include "frmstdaboutbox.h"

#include "addin/addinwindows.h"
#include "files/filelock.h"
#include "toolkit/busypointer.h"

namespace quelvar::windows {

namespace {

class AddInWindowsImpl : public addin::AddInWindows
{
public:
    void showProgramsWindow() override { frmQuelvar::showModeless(); }
    bool programsWindowLoaded() override { return frmQuelvar::loaded() != nullptr; }
    void refillProgramsWindow(const QList<store::ProgramEntry> &programs) override
    {
        frmQuelvar::refillIfLoaded(programs);
    }
    std::shared_ptr<host::ClickHandler> newAboutHandler() override
    {
        // Each call makes a new handler, which lives as long as someone holds the returned
        // pointer.
        return std::make_shared<AboutClass>();
    }
    void unloadWindows() override { unloadAllWindows(); }
};

} // namespace

void installAddInWindows()
{
    addin::setAddInWindows(std::make_shared<AddInWindowsImpl>());
    // A save waits up to files::kLockPatienceMs for another process that holds the list's lock.
    files::setLockWaitHook(toolkit::showBusyPointer);
}

void unloadAllWindows()
{
    frmQuelvar::unload();
    frmMaint::unload();
    frmStdAboutBox::unload();
}

} // namespace quelvar::windows
