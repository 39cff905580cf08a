#pragma once

#include "files/settings.h"

#include <QList>
#include <QString>

#include <optional>

// The per-user list of programs: section "Programs" of the application's settings, one key per
// program. Saved exactly as given: nothing is trimmed.
namespace quelvar::store {

struct ProgramEntry
{
    QString caption; // the key: the menu line's text, "&" marking its access key
    QString command; // the value: the command line that the menu line starts
    friend bool operator==(const ProgramEntry &, const ProgramEntry &) = default;
};

// Every stored program in the store's order, which is the order captions are shown in
// (CaptionOrder: the user's collation, without regard to case first), so that the menu, the
// programs window and a listing agree; nothing when none is stored. The settings layer keeps its
// own key order: the order belongs to the program list, not to the settings file.
std::optional<QList<ProgramEntry>> readAllPrograms();

// The same, for a listing that shows each command once: a command stays in the file's UTF-8
// until it is shown, about half the memory of its text in a long list.
// A program's caption is its key; valueText() gives its command.
using ListedProgram = files::SettingsRowUtf8;
std::optional<QList<ListedProgram>> readAllProgramsForListing();

// The first programs of the store's order, no more than count, and how many are stored. Only
// those are sorted, so a long list costs a pass and not a sort.
struct ProgramSelection
{
    QList<ProgramEntry> first;
    qsizetype stored = 0;
};
ProgramSelection readFirstPrograms(qsizetype count);

// The file the list is kept in: what anyone who follows the list watches.
QString programListFilePath();

// Creates the entry, or replaces the command of the entry with the same caption.
void saveProgram(const ProgramEntry &entry);

// Saves entry in place of the one captioned oldCaption, in one change of the file: with another
// caption the old entry goes as the new one comes (replacing an entry of that caption, as
// saveProgram() does).
void replaceProgram(const QString &oldCaption, const ProgramEntry &entry);

// Removes the entry with this caption, and tells whether there was one: a caption that is not
// stored is no error.
bool deleteProgram(const QString &caption);

} // namespace quelvar::store
