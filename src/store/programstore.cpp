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

bool byCaption(const ProgramEntry &a, const ProgramEntry &b)
{
    return captionPrecedes(a.caption, b.caption);
}

std::optional<QList<ProgramEntry>> readInFileOrder()
{
    const auto rows = platform::GetAllSettings(platform::App::title(), section());
    if (!rows)
        return std::nullopt;
    QList<ProgramEntry> entries;
    entries.reserve(rows->size());
    for (const platform::SettingsRow &row : *rows)
        entries.append({row.key, row.value});
    return entries;
}

} // namespace

std::optional<QList<ProgramEntry>> readAllPrograms()
{
    auto entries = readInFileOrder();
    if (entries)
        std::sort(entries->begin(), entries->end(), byCaption);
    return entries;
}

ProgramSelection readFirstPrograms(qsizetype count)
{
    auto entries = readInFileOrder();
    if (!entries)
        return {};
    const qsizetype stored = entries->size();
    const qsizetype kept = std::clamp<qsizetype>(count, 0, stored);
    // The order is total, so these are the entries a whole sort puts first, in its order.
    std::partial_sort(entries->begin(), entries->begin() + kept, entries->end(), byCaption);
    entries->resize(kept);
    return {std::move(*entries), stored};
}

QString programListFilePath()
{
    return platform::settingsFilePath(platform::App::title());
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
