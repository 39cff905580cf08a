#include "programstore.h"

#include "captionorder.h"

#include "files/firstreleaseform.h"
#include "files/settings.h"
#include "platform/appinfo.h"

#include <algorithm>

namespace quelvar::store {

namespace {

QString section()
{
    return QStringLiteral("Programs");
}

// The list is opened here: a list still in the first release's file is converted first, and read
// as converted even when the new file cannot be written.
std::optional<QList<files::SettingsRow>> readRows()
{
    if (const auto unsaved = files::convertFirstReleaseToRead(platform::App::title()))
        return files::settingsInBytes(*unsaved, section());
    return files::GetAllSettings(platform::App::title(), section());
}

std::optional<QList<files::SettingsRowUtf8>> readRowsUtf8()
{
    if (const auto unsaved = files::convertFirstReleaseToRead(platform::App::title()))
        return files::settingsUtf8InBytes(*unsaved, section());
    return files::GetAllSettingsUtf8(platform::App::title(), section());
}

std::optional<QList<ProgramEntry>> readInFileOrder()
{
    auto rows = readRows();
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
    auto programs = readRowsUtf8();
    if (programs)
        CaptionOrder().sort(*programs, &ListedProgram::key);
    return programs;
}

ProgramSelection readFirstPrograms(qsizetype count)
{
    // Commands stay in the file's UTF-8 until their program is one of those kept: a list of a
    // million programs then decodes 99 commands, not a million.
    auto rows = readRowsUtf8();
    if (!rows)
        return {};
    const qsizetype stored = rows->size();
    const qsizetype kept = std::clamp<qsizetype>(count, 0, stored);
    const CaptionOrder order;
    if (kept == stored) {
        // Every one kept: a whole sort, by keys, as readAllPrograms sorts.
        order.sort(*rows, &files::SettingsRowUtf8::key);
    } else {
        // The order is total, so these are the rows a whole sort puts first, in its order. Most
        // rows meet one comparison with the largest kept so far: keys would cost more than they
        // save here.
        std::partial_sort(
            rows->begin(),
            rows->begin() + kept,
            rows->end(),
            [&order](const files::SettingsRowUtf8 &a, const files::SettingsRowUtf8 &b) {
                return order(a.key, b.key);
            });
    }
    QList<ProgramEntry> entries;
    entries.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        entries.append({std::move((*rows)[i].key), (*rows)[i].valueText()});
    return {std::move(entries), stored};
}

QString programListFilePath()
{
    return files::settingsFilePath(platform::App::title());
}

void saveProgram(const ProgramEntry &entry)
{
    files::convertFirstRelease(platform::App::title());
    files::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

bool deleteProgram(const QString &caption)
{
    files::convertFirstRelease(platform::App::title());
    return files::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
