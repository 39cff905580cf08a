/*
 * Turns the loader's asynchronous load and unload into sequences: each step starts the next from
 * its own completion, handing on the remaining names and the callbacks. An error is shown or
 * passed over and the sequence goes on, so the final callback runs once the last call has
 * completed. The loader is held by reference and must outlive the whole sequence.
 */
#include "addinloader.h"

#include "toolkit/messagebox.h"

#include <algorithm>

namespace quelvar::addinhost {

void loadInOrder(AddInLoader &loader,
                 const QStringList &progIds,
                 std::function<void()> done,
                 std::function<void(const QString &progId)> loaded)
{
    if (progIds.isEmpty()) {
        if (done)
            done();
        return;
    }
    const QString first = progIds.first();
    const QStringList rest = progIds.mid(1);
    // Skipped without running loaded. After "A.X" has loaded, a later "a.x" in the list ends up
    // here too.
    if (loader.isLoaded(first)) {
        loadInOrder(loader, rest, std::move(done), std::move(loaded));
        return;
    }
    loader.load(first,
                [&loader, first, rest, done = std::move(done), loaded = std::move(loaded)](
                    const Outcome &outcome) mutable {
                    // One given up for not answering was told of already, with its end.
                    if (outcome && outcome->number() != platform::CallTimedOut)
                        toolkit::MsgBox(outcome->description());
                    else if (!outcome && loaded)
                        loaded(first);
                    // The callbacks are moved out of the closure, so this completion is good for
                    // one call only.
                    loadInOrder(loader, rest, std::move(done), std::move(loaded));
                });
}

namespace {
void unloadInOrder(AddInLoader &loader, const QStringList &progIds, std::function<void()> done)
{
    if (progIds.isEmpty()) {
        if (done)
            done();
        return;
    }
    const QStringList rest = progIds.mid(1);
    // An add-in that fails to unload is not tried again.
    loader.unload(progIds.first(),
                  [&loader, rest, done = std::move(done)](const Outcome &outcome) mutable {
                      if (outcome)
                          toolkit::MsgBox(outcome->description());
                      unloadInOrder(loader, rest, std::move(done));
                  });
}
} // namespace

void unloadAll(AddInLoader &loader, std::function<void()> done)
{
    QStringList progIds = loader.loaded();
    // The reversed list is a snapshot: an add-in loaded during the unloads is not in it.
    std::reverse(progIds.begin(), progIds.end());
    unloadInOrder(loader, progIds, [&loader, done = std::move(done)]() mutable {
        loader.afterPendingReports([done = std::move(done)] {
            if (done)
                done();
        });
    });
}

} // namespace quelvar::addinhost
