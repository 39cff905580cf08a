#include "programstore.h"

#include "captionorder.h"

#include "files/settings.h"
#include "platform/appinfo.h"
#include "platform/commandlinelimit.h"
#include "platform/error.h"

#include <QCoreApplication>

#include <algorithm>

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

// Takes the lines that hold no program out of rows, in one pass, each named in passedOver.
template<typename Row> void passOverNoPrograms(QList<Row> &rows, QStringList *passedOver)
{
    rows.removeIf([passedOver](const Row &row) {
        std::optional<QString> why = captionFault(row.key);
        if (!why)
            why = platform::commandLineFault(row.value);
        if (why && passedOver) {
            //: %1 is the caption, %2 the list's file, %3 why its line holds no program.
            passedOver->append(QCoreApplication::translate(
                                   "quelvar::store", "The program \"%1\" in %2 is passed over. %3.")
                                   .arg(captionForMessage(row.key), programListFilePath(), *why));
        }
        return why.has_value();
    });
}

template<typename Row>
std::optional<QList<Row>> programsOf(std::optional<QList<Row>> rows, QStringList *passedOver)
{
    if (!rows)
        return std::nullopt;
    passOverNoPrograms(*rows, passedOver);
    if (rows->isEmpty())
        return std::nullopt;
    return rows;
}

std::optional<QList<ProgramEntry>> readInFileOrder(QStringList *passedOver)
{
    auto rows = programsOf(files::GetAllSettings(platform::App::title(), section()), passedOver);
    if (!rows)
        return std::nullopt;
    QList<ProgramEntry> entries;
    entries.reserve(rows->size());
    for (files::SettingsRow &row : *rows)
        entries.append({std::move(row.key), std::move(row.value)});
    return entries;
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

std::optional<QList<ListedProgram>> readAllProgramsForListing(QStringList *passedOver)
{
    auto programs
        = programsOf(files::GetAllSettingsUtf8(platform::App::title(), section()), passedOver);
    if (programs)
        CaptionOrder().sort(*programs, &ListedProgram::key);
    return programs;
}

ProgramSelection readFirstPrograms(qsizetype count)
{
    // Commands stay in the file's UTF-8 until their program is one of those kept: a list of a
    // million programs then decodes 99 commands, not a million.
    ProgramSelection selection;
    auto rows = programsOf(files::GetAllSettingsUtf8(platform::App::title(), section()),
                           &selection.passedOver);
    if (!rows)
        return selection;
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
    selection.first.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        selection.first.append({std::move((*rows)[i].key), (*rows)[i].valueText()});
    selection.stored = stored;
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
    files::SaveSetting(platform::App::title(), section(), entry.caption, entry.command);
}

bool deleteProgram(const QString &caption)
{
    // No program has an empty caption: it is not stored, as a blank one is not.
    if (caption.isEmpty())
        return false;
    return files::DeleteSetting(platform::App::title(), section(), caption);
}

} // namespace quelvar::store
