#pragma once

#include "addin/addinwindows.h"
#include "addin/quelvarclass.h"
#include "hostmodel/hostmodel.h"
#include "store/programstore.h"

#include "support/qtprinters.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace quelvar::test {

// Records what the add-in asks of its windows.
class FakeWindows : public addin::AddInWindows
{
public:
    struct AboutHandler : host::ClickHandler
    {
        explicit AboutHandler(FakeWindows *windows)
            : windows(windows)
        {}
        void AfterClick() override { ++windows->aboutClicks; }
        FakeWindows *windows;
    };

    void showProgramsWindow() override { ++programsWindowShown; }
    bool programsWindowLoaded() override { return programsWindowIsLoaded; }
    void refillProgramsWindow(const QList<store::ProgramEntry> &programs) override
    {
        ++programsWindowRefills;
        programsWindowRows.clear();
        for (const store::ProgramEntry &program : programs)
            programsWindowRows.append(program.caption);
    }
    std::shared_ptr<host::ClickHandler> newAboutHandler() override
    {
        ++aboutHandlersMade;
        return std::make_shared<AboutHandler>(this);
    }
    void unloadWindows() override { ++windowsUnloaded; }

    bool programsWindowIsLoaded = true;
    int programsWindowShown = 0;
    int programsWindowRefills = 0;
    QStringList programsWindowRows; // the captions of the last refill
    int aboutHandlersMade = 0;
    int aboutClicks = 0;
    int windowsUnloaded = 0;
};

// A host's add-in menu ("&Add-Ins", with the host's own first line), fake windows, and a fresh
// process-wide menu state.
class AddInTest : public testing::Test
{
protected:
    AddInTest();
    ~AddInTest() override;

    // Stores programs named "Program 000", "Program 001", ... (the store keeps them in that order).
    static void storePrograms(int count, const QString &command = QStringLiteral("/bin/true"));

    // The add-in menu as the host prints it.
    QStringList menuRows() const { return hostmodel::describeMenu(&addInMenu); }
    // The captions of the Quelvar submenu's lines.
    QStringList submenuCaptions() const;

    QMenu addInMenu{QStringLiteral("&Add-Ins")};
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    std::shared_ptr<host::HostApplication> host;
    std::shared_ptr<addin::QuelvarClass> addin = std::make_shared<addin::QuelvarClass>();
};

} // namespace quelvar::test
