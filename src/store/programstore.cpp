#include "programstore.h"

#include "captionorder.h"

#include "platform/appinfo.h"
#include "platform/settings.h"

namespace quelvar::store {

namespace {
QString section()
{
    return QStringLiteral("Programs");
}
} // namespace

std::optional<QList<ProgramEntry>> readAllPrograms()
{
    auto rows = platform::GetAllSettings(platform::App::title(), section());
    if (!rows)
        return std::nullopt;
    QList<ProgramEntry> entries;
    entries.reserve(rows->size());
    for (platform::SettingsRow &row : *rows)
        entries.append({std::move(row.key), std::move(row.value)});
    rows.reset(); // before the sort, which takes memory of its own
    CaptionOrder().sort(entries, &ProgramEntry::caption);
    return entries;
}

void saveProgram(const ProgramEntry &entry)
{
    platform::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

bool deleteProgram(const QString &caption)
{
    return platform::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
