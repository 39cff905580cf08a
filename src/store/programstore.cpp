#include "programstore.h"

#include "captionorder.h"

#include "files/firstreleaseform.h"
#include "files/settings.h"
#include "platform/appinfo.h"
#include "platform/commandlinelimit.h"
#include "platform/error.h"

#include <QCoreApplication>

namespace quelvar::store {

namespace {

QString section()
{
    return QStringLiteral("Programs");
}

std::optional<QString> captionFault(QStringView caption)
{
    if (caption.size() <= host::kMaxCaptionLength)
        return std::nullopt;
    //: %1 is the caption's length, %2 the most a menu entry takes.
    return QCoreApplication::translate("quelvar::store",
                                       "The caption is %1 characters long: a menu entry takes at "
                                       "most %2")
        .arg(caption.size())
        .arg(host::kMaxCaptionLength);
}

// What a message shows of a caption: a long one would hide the rest of the message.
QString captionForMessage(QStringView caption)
{
    constexpr qsizetype kShown = 60;
    if (caption.size() <= kShown)
        return caption.toString();
    return caption.first(kShown).toString() + QChar(0x2026);
}

// Names a line passed over as no program, why being whyNoProgram()'s words.
void tellPassedOver(QStringList *passedOver, QStringView caption, const QString &why)
{
    if (!passedOver)
        return;
    //: %1 is the caption, %2 the list's file, %3 why its line holds no program.
    passedOver->append(QCoreApplication::translate("quelvar::store",
                                                   "The program \"%1\" in %2 is passed over. %3.")
                           .arg(captionForMessage(caption), programListFilePath(), why));
}

// The list is opened here: a list still in the first release's file is converted first, and read
// as converted even when the new file cannot be written.
std::optional<files::SettingsSection> readSection()
{
    if (auto unsaved = files::convertFirstReleaseToRead(platform::App::title()))
        return files::settingsSectionIn(std::move(*unsaved), section());
    return files::readSettingsSection(platform::App::title(), section());
}

std::optional<QList<ProgramEntry>> readInFileOrder(QStringList *passedOver)
{
    const std::optional<files::SettingsSection> rows = readSection();
    if (!rows)
        return std::nullopt;
    QList<ProgramEntry> entries;
    entries.reserve(rows->size());
    for (files::SettingsRow &row : files::settingsRowsOf(*rows)) {
        if (const auto why = whyNoProgram(row.key, row.value))
            tellPassedOver(passedOver, row.key, *why);
        else
            entries.append({std::move(row.key), std::move(row.value)});
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

// Why setting i holds no program, or nothing. A caption is decoded only when its line is long
// enough to hold one that is too long (a UTF-16 unit takes a byte at least, an escape three).
// Almost every line is short and holds no NUL: it holds a program, told from its row alone.
std::optional<QString> whyNoProgramAt(const files::SettingsSection &rows, qsizetype i)
{
    const bool captionFits = rows.keyBytes(i).size() <= host::kMaxCaptionLength;
    if (captionFits && !rows.lineHoldsNul(i)
        && rows.valueSizeAtMost(i) <= platform::kMaxCommandLineBytes)
        return std::nullopt;
    if (!captionFits) {
        if (auto why = captionFault(rows.key(i)))
            return why;
    }
    return platform::commandLineFault(rows.valueBytes(i));
}

// The positions of the settings that are programs, each other one named in passedOver; nothing
// when every setting is one, as in almost every list, which then costs no list of positions.
std::optional<std::vector<qsizetype>> programsAmong(const files::SettingsSection &rows,
                                                    QStringList *passedOver)
{
    qsizetype i = 0;
    while (i < rows.size() && !whyNoProgramAt(rows, i))
        ++i;
    if (i == rows.size())
        return std::nullopt;
    std::vector<qsizetype> programs;
    programs.reserve(size_t(rows.size()) - 1);
    for (qsizetype kept = 0; kept < i; ++kept)
        programs.push_back(kept);
    for (; i < rows.size(); ++i) {
        if (const auto why = whyNoProgramAt(rows, i))
            tellPassedOver(passedOver, rows.key(i), *why);
        else
            programs.push_back(i);
    }
    return programs;
}

// The positions of a section's programs (all of its settings, or those of programs) in the
// store's order, the first `most` of them.
std::vector<qsizetype> inStoreOrder(const files::SettingsSection &rows,
                                    const std::optional<std::vector<qsizetype>> &programs,
                                    qsizetype most)
{
    const auto at = [&programs](qsizetype j) {
        return programs ? (*programs)[size_t(j)] : j;
    };
    std::vector<qsizetype> order = CaptionOrder().positions(
        programs ? qsizetype(programs->size()) : rows.size(),
        most,
        [&rows, &at](qsizetype j) { return rows.key(at(j)); },
        [&rows, &at](qsizetype j) -> std::optional<QByteArrayView> {
            if (!rows.keyIsPlain(at(j)))
                return std::nullopt;
            return rows.keyBytes(at(j));
        });
    if (programs) {
        for (qsizetype &position : order)
            position = at(position);
    }
    return order;
}

} // namespace

std::optional<QString> whyNoProgram(QStringView caption, QStringView command)
{
    if (auto why = captionFault(caption))
        return why;
    return platform::commandLineFault(command);
}

std::optional<QList<ProgramEntry>> readAllPrograms(QStringList *passedOver)
{
    auto entries = readInFileOrder(passedOver);
    if (entries)
        CaptionOrder().sort(*entries, &ProgramEntry::caption);
    return entries;
}

std::optional<ProgramListing> readAllProgramsForListing(QStringList *passedOver)
{
    std::optional<files::SettingsSection> rows = readSection();
    if (!rows)
        return std::nullopt;
    const auto programs = programsAmong(*rows, passedOver);
    std::vector<qsizetype> order = inStoreOrder(*rows, programs, rows->size());
    return ProgramListing{std::move(*rows), std::move(order)};
}

ProgramSelection readFirstPrograms(qsizetype count, std::optional<files::SettingsSection> *leftover)
{
    // Commands stay in the file's bytes until their program is one of those kept, and in the C
    // locale most captions are compared as they stand there: a list of a million programs then
    // decodes some hundred texts, not two million.
    ProgramSelection selection;
    std::optional<files::SettingsSection> rows = readSection();
    if (!rows)
        return selection;
    const auto programs = programsAmong(*rows, &selection.passedOver);
    const std::vector<qsizetype> first = inStoreOrder(*rows, programs, count);
    selection.first.reserve(qsizetype(first.size()));
    for (const qsizetype i : first)
        selection.first.append({rows->key(i), rows->value(i)});
    selection.stored = programs ? qsizetype(programs->size()) : rows->size();
    if (leftover)
        *leftover = std::move(rows);
    return selection;
}

QString programListFilePath()
{
    return files::settingsFilePath(platform::App::title());
}

void saveProgram(const ProgramEntry &entry)
{
    if (const auto why = whyNoProgram(entry.caption, entry.command))
        throw platform::Error(platform::InvalidProcedureCall, *why);
    files::convertFirstRelease(platform::App::title());
    files::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

void replaceProgram(const QString &oldCaption, const ProgramEntry &entry)
{
    if (const auto why = whyNoProgram(entry.caption, entry.command))
        throw platform::Error(platform::InvalidProcedureCall, *why);
    files::convertFirstRelease(platform::App::title());
    files::ReplaceSetting(
        platform::App::title(), section(), oldCaption, entry.caption, entry.command);
}

bool deleteProgram(const QString &caption)
{
    // No program has an empty caption: it is not stored, as a blank one is not.
    if (caption.isEmpty())
        return false;
    files::convertFirstRelease(platform::App::title());
    return files::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
