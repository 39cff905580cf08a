#include "programstore.h"

#include "captionorder.h"

#include "files/settings.h"
#include "platform/appinfo.h"

#include <algorithm>

namespace quelvar::store {

namespace {

QString section()
{
    return QStringLiteral("Programs");
}

std::optional<QList<ProgramEntry>> readInFileOrder()
{
    auto rows = files::GetAllSettings(platform::App::title(), section());
    if (!rows)
        return std::nullopt;
    QList<ProgramEntry> entries;
    entries.reserve(rows->size());
    for (files::SettingsRow &row : *rows)
        entries.append({std::move(row.key), std::move(row.value)});
    return entries;
}

} // namespace

std::optional<QList<ProgramEntry>> readAllPrograms()
{
    auto entries = readInFileOrder();
    if (entries)
        CaptionOrder().sort(*entries, &ProgramEntry::caption);
    return entries;
}

std::optional<QList<ListedProgram>> readAllProgramsForListing()
{
    auto programs = files::GetAllSettingsUtf8(platform::App::title(), section());
    if (programs)
        CaptionOrder().sort(*programs, &ListedProgram::key);
    return programs;
}

ProgramSelection readFirstPrograms(qsizetype count)
{
    auto entries = readInFileOrder();
    if (!entries)
        return {};
    const qsizetype stored = entries->size();
    const qsizetype kept = std::clamp<qsizetype>(count, 0, stored);
    const CaptionOrder order;
    // Every one kept: a whole sort, by keys, as readAllPrograms sorts.
    if (kept == stored) {
        order.sort(*entries, &ProgramEntry::caption);
        return {std::move(*entries), stored};
    }
    // The order is total, so these are the entries a whole sort puts first, in its order. Most
    // entries meet one comparison with the largest kept so far: keys would cost more than they
    // save here.
    std::partial_sort(entries->begin(),
                      entries->begin() + kept,
                      entries->end(),
                      [&order](const ProgramEntry &a, const ProgramEntry &b) {
                          return order(a.caption, b.caption);
                      });
    entries->resize(kept);
    return {std::move(*entries), stored};
}

QString programListFilePath()
{
    return files::settingsFilePath(platform::App::title());
}

void saveProgram(const ProgramEntry &entry)
{
    files::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

bool deleteProgram(const QString &caption)
{
    return files::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
