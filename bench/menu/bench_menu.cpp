// BM_MenuBuild/N: ConnectAddIn plus DisconnectAddIn with N stored programs, on the in-process
// host model.

#include "support/isolation.h"

#include "addin/addinwindows.h"
#include "addin/menustate.h"
#include "addin/quelvarclass.h"
#include "hostmodel/hostmodel.h"
#include "store/programstore.h"
#include "toolkit/messagebox.h"

#include <QCoreApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

using namespace quelvar;

namespace {

// Stands in for the real windows: nothing is shown or loaded, so the timing holds no window work.
// The About handler is a real object whose click does nothing.
class NoWindows : public addin::AddInWindows
{
    struct Handler : host::ClickHandler
    {
        void AfterClick() override {}
    };
    void showProgramsWindow() override {}
    bool programsWindowLoaded() override { return false; }
    void refillProgramsWindow(const QList<store::ProgramEntry> &) override {}
    std::shared_ptr<host::ClickHandler> newAboutHandler() override
    {
        return std::make_shared<Handler>();
    }
    void unloadWindows() override {}
};

void BM_MenuBuild(benchmark::State &state)
{
    // Set up before the first save and, being declared first, destroyed after everything else
    // here.
    test::IsolatedEnvironment environment;
    for (int i = 0; i < state.range(0); ++i)
        store::saveProgram({QStringLiteral("Program %1").arg(i), QStringLiteral("/bin/true")});
    addin::resetMenuState();
    addin::setAddInWindows(std::make_shared<NoWindows>());
    // The handler holds this list by reference, so it is cleared below before the list goes out of
    // scope.
    QStringList messages;
    toolkit::setMessageBoxHandler([&](const QString &text) { messages.append(text); });

    QMenu addInMenu;
    auto host = std::make_shared<hostmodel::ModelApplication>(&addInMenu);
    auto addin = std::make_shared<addin::QuelvarClass>();
    for (auto _ : state) {
        addin->ConnectAddIn(host);
        addin->DisconnectAddIn(0);
        // Delivering the events is cleanup between rounds and stays out of the measured time.
        state.PauseTiming();
        // Every event the build posted, not only the deletions: left queued, they pile up and
        // each round's deletions walk the whole queue.
        QCoreApplication::sendPostedEvents();
        // With no event loop running, the plain call above leaves deferred deletions queued; they
        // go only when asked for by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // One message in any round, or an action left after the last disconnect, turns the result into
    // an error.
    if (!messages.isEmpty() || !addInMenu.actions().isEmpty())
        state.SkipWithError("the build did not complete cleanly");
    addin::resetMenuState();
    addin::setAddInWindows(nullptr);
    toolkit::setMessageBoxHandler({});
}
BENCHMARK(BM_MenuBuild)->Arg(0)->Arg(10)->Arg(99)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
