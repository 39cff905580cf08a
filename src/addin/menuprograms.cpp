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

// A read that may be long runs on a thread of its own, sharing nothing with this one, which only
// waits for it: the one-thread rule of the process holds for everything else.
template<typename Read> auto readWhileTheHostWaits(const Read &read) -> decltype(read())
{
    if (QFileInfo(store::programListFilePath()).size() < kReadInPlaceBytes)
        return read();
    auto reading = std::async(std::launch::async, read);
    while (reading.wait_for(kSignOfLifeInterval) != std::future_status::ready)
        showSignOfLife();
    return reading.get();
}

} // namespace

store::ProgramSelection readMenuPrograms()
{
    return readWhileTheHostWaits([] { return store::readFirstPrograms(kProgramSlots); });
}

store::ProgramSelection readAllMenuPrograms(QList<store::ProgramEntry> &all)
{
    return readWhileTheHostWaits([&all] {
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
