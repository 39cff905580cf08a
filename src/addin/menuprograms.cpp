#include "menuprograms.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <future>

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

} // namespace

store::ProgramSelection readMenuPrograms()
{
    if (QFileInfo(store::programListFilePath()).size() < kReadInPlaceBytes)
        return store::readFirstPrograms(kProgramSlots);
    // The reading thread shares nothing with this one, which only waits for it: the one-thread
    // rule of the process holds for everything else.
    auto reading
        = std::async(std::launch::async, [] { return store::readFirstPrograms(kProgramSlots); });
    while (reading.wait_for(kSignOfLifeInterval) != std::future_status::ready)
        showSignOfLife();
    return reading.get();
}

bool showsInMenu(const QString &caption)
{
    const QList<store::ProgramEntry> shown = readMenuPrograms().first;
    return std::any_of(shown.begin(), shown.end(), [&caption](const store::ProgramEntry &entry) {
        return entry.caption == caption;
    });
}

} // namespace quelvar::addin
