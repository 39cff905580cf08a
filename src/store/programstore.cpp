/*
 * Maps program entries onto one settings section, with the caption as key and the command as
 * value. Nothing is cached here: each read fetches the rows again and sorts them, and saving or
 * deleting goes straight to the settings layer.
 */
#include "programstore.h"

#include "captionorder.h"

#include "platform/appinfo.h"
#include "platform/settings.h"

#include <algorithm>

namespace quelvar::store {

namespace {
QString section()
{
    return QStringLiteral("Programs");
}
} // namespace

std::optional<QList<ProgramEntry>> readAllPrograms()
{
    const auto rows = platform::GetAllSettings(platform::App::title(), section());
    if (!rows)
        return std::nullopt;
    QList<ProgramEntry> entries;
    entries.reserve(rows->size());
    for (const platform::SettingsRow &row : *rows)
        entries.append({row.key, row.value});
    // std::sort is not stable, so a fixed order relies on captionPrecedes() breaking ties itself.
    std::sort(entries.begin(), entries.end(), [](const ProgramEntry &a, const ProgramEntry &b) {
        return captionPrecedes(a.caption, b.caption);
    });
    return entries;
}

void saveProgram(const ProgramEntry &entry)
{
    platform::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

void deleteProgram(const QString &caption)
{
    platform::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
