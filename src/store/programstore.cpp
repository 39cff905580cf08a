#include "programstore.h"

#include "captionorder.h"

#include "files/settings.h"
#include "platform/appinfo.h"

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

// The positions of a section's programs in the store's order, the first `most` of them.
std::vector<qsizetype> inStoreOrder(const files::SettingsSection &programs, qsizetype most)
{
    return CaptionOrder().positions(
        programs.size(),
        most,
        [&programs](qsizetype i) { return programs.key(i); },
        [&programs](qsizetype i) -> std::optional<QByteArrayView> {
            if (!programs.keyIsPlain(i))
                return std::nullopt;
            return programs.keyBytes(i);
        });
}

} // namespace

std::optional<QList<ProgramEntry>> readAllPrograms()
{
    auto entries = readInFileOrder();
    if (entries)
        CaptionOrder().sort(*entries, &ProgramEntry::caption);
    return entries;
}

std::optional<ProgramListing> readAllProgramsForListing()
{
    std::optional<files::SettingsSection> programs
        = files::readSettingsSection(platform::App::title(), section());
    if (!programs)
        return std::nullopt;
    std::vector<qsizetype> order = inStoreOrder(*programs, programs->size());
    return ProgramListing{std::move(*programs), std::move(order)};
}

ProgramSelection readFirstPrograms(qsizetype count)
{
    // Commands stay in the file's bytes until their program is one of those kept, and in the C
    // locale most captions are compared as they stand there: a list of a million programs then
    // decodes some hundred texts, not two million.
    const std::optional<files::SettingsSection> rows
        = files::readSettingsSection(platform::App::title(), section());
    if (!rows)
        return {};
    QList<ProgramEntry> entries;
    const std::vector<qsizetype> first = inStoreOrder(*rows, count);
    entries.reserve(qsizetype(first.size()));
    for (const qsizetype i : first)
        entries.append({rows->key(i), rows->value(i)});
    return {std::move(entries), rows->size()};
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
