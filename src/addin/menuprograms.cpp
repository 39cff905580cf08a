#include "menuprograms.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <utility>

namespace quelvar::addin {

namespace {

// Handing the read to a thread costs a wake-up of each thread, milliseconds on a busy machine. A
// list this small (some ten thousand programs) reads in less than that, and even in a sanitizer's
// build well within any time a host waits: it is read in place.
constexpr qint64 kReadInPlaceBytes = 1 << 20;

// Well within any time a host waits for an answer (seconds), and rare enough to cost nothing.
constexpr std::chrono::milliseconds kSignOfLifeInterval{100};

// A host's watch takes any call it serves for a sign of life. Asking for the add-in menu
// changes nothing, in the host or here.
void showSignOfLife()
{
    const auto &host = menuState().gVBInstance;
    if (!host)
        return;
    try {
        host->addInMenu();
    } catch (const std::exception &) {
        // A host that has gone is for the build to report, at its next call.
    }
}

// What a read leaves to let go of: a long list's bytes and rows, whose pages take milliseconds to
// free.
using Leftover = std::optional<files::SettingsSection>;

// A read that may be long runs on a thread of its own, sharing nothing with this one, which only
// waits for it: the one-thread rule of the process holds for everything else. That thread lets
// go of what the read leaves after it has handed over the result, while this one goes on.
template<typename Read>
auto readWhileTheHostWaits(Read read) -> decltype(read(std::declval<Leftover &>()))
{
    using Result = decltype(read(std::declval<Leftover &>()));
    if (QFileInfo(store::programListFilePath()).size() < kReadInPlaceBytes) {
        Leftover leftover;
        return read(leftover);
    }
    // The last long read's thread, which may still be letting go: one at a time, so that two
    // lists are never held at once. Its future waits for it at exit.
    static std::future<void> lastRead;
    if (lastRead.valid())
        lastRead.wait();
    std::promise<Result> handOver;
    std::future<Result> result = handOver.get_future();
    lastRead = std::async(std::launch::async, [handOver = std::move(handOver), read]() mutable {
        Leftover leftover;
        try {
            handOver.set_value(read(leftover));
        } catch (...) {
            handOver.set_exception(std::current_exception());
        }
    });
    while (result.wait_for(kSignOfLifeInterval) != std::future_status::ready)
        showSignOfLife();
    return result.get();
}

} // namespace

store::ProgramSelection readMenuPrograms()
{
    return readWhileTheHostWaits(
        [](Leftover &leftover) { return store::readFirstPrograms(kProgramSlots, &leftover); });
}

store::ProgramSelection readAllMenuPrograms(QList<store::ProgramEntry> &all)
{
    return readWhileTheHostWaits([&all](Leftover &) {
        QStringList passedOver;
        all = store::readAllPrograms(&passedOver).value_or(QList<store::ProgramEntry>());
        return store::ProgramSelection{all.mid(0, kProgramSlots), all.size(), passedOver};
    });
}

bool showsInMenu(const QString &caption)
{
    const QList<store::ProgramEntry> shown = readMenuPrograms().first;
    return std::any_of(shown.begin(), shown.end(), [&caption](const store::ProgramEntry &entry) {
        return entry.caption == caption;
    });
}

} // namespace quelvar::addin
