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
    // Commands stay in the file's UTF-8 until their program is one of those kept: a list of a
    // million programs then decodes 99 commands, not a million.
    auto rows = files::GetAllSettingsUtf8(platform::App::title(), section());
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
    files::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

bool deleteProgram(const QString &caption)
{
    return files::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
