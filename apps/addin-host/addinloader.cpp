#include "addinloader.h"

#include "platform/messagebox.h"

namespace quelvar::addinhost {

void loadInOrder(AddInLoader &loader, const QStringList &progIds, std::function<void()> done)
{
    if (progIds.isEmpty()) {
        if (done)
            done();
        return;
    }
    const QString first = progIds.first();
    const QStringList rest = progIds.mid(1);
    if (loader.isLoaded(first)) {
        loadInOrder(loader, rest, std::move(done));
        return;
    }
    loader.load(first, [&loader, rest, done = std::move(done)](const Outcome &outcome) mutable {
        if (outcome)
            platform::MsgBox(outcome->description());
        loadInOrder(loader, rest, std::move(done));
    });
}

} // namespace quelvar::addinhost
