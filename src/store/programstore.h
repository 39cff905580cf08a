#pragma once

#include "files/settings.h"
#include "host/host.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The per-user list of programs: section "Programs" of the application's settings, one key per
// program. Saved exactly as given: nothing is trimmed.
namespace quelvar::store {

struct ProgramEntry
{
    QString caption; // the key: the menu line's text, "&" marking its access key
    QString command; // the value: the command line that the menu line starts
    friend bool operator==(const ProgramEntry &, const ProgramEntry &) = default;
};

// Why a caption and command line are no program that can be stored or shown: a caption longer
// than a menu entry takes (host::kMaxCaptionLength), or a command line no start can hand over
// (platform::commandLineFault). Nothing when they are one. A save refuses such a program, and
// every read passes over a line of the file that holds one.
std::optional<QString> whyNoProgram(QStringView caption, QStringView command);

// Every stored program in the store's order, which is the order captions are shown in
// (CaptionOrder: the user's collation, without regard to case first), so that the menu, the
// programs window and a listing agree; nothing when none is stored. The settings layer keeps its
// own key order: the order belongs to the program list, not to the settings file. Each line
// passed over as no program is named in passedOver, when given, in a sentence of its own.
std::optional<QList<ProgramEntry>> readAllPrograms(QStringList *passedOver = nullptr);

// The same, for a listing that shows each program once: the programs as views into the file's
// bytes (a caption is a key, its command the value), and the positions of those that are
// programs in the store's order.
struct ProgramListing
{
    files::SettingsSection programs;
    std::vector<qsizetype> order;
};
std::optional<ProgramListing> readAllProgramsForListing(QStringList *passedOver = nullptr);

// The first programs of the store's order, no more than count, and how many are stored. Only
// those are sorted, so a long list costs a pass and not a sort. The section they were read from
// goes to leftover, when given, for a caller that lets go of a long list's bytes where the wait
// matters to no one.
struct ProgramSelection
{
    QList<ProgramEntry> first;
    qsizetype stored = 0;   // the lines passed over not counted
    QStringList passedOver; // as readAllPrograms() names them
};
ProgramSelection readFirstPrograms(qsizetype count,
                                   std::optional<files::SettingsSection> *leftover = nullptr);

// The file the list is kept in: what anyone who follows the list watches.
QString programListFilePath();

// Creates the entry, or replaces the command of the entry with the same caption. Raises error 5
// saying why for what whyNoProgram() refuses, and changes nothing.
void saveProgram(const ProgramEntry &entry);

// Saves entry in place of the one captioned oldCaption, in one change of the file: with another
// caption the old entry goes as the new one comes (replacing an entry of that caption, as
// saveProgram() does).
void replaceProgram(const QString &oldCaption, const ProgramEntry &entry);

// Removes the entry with this caption, and tells whether there was one: a caption that is not
// stored is no error, an empty one included.
bool deleteProgram(const QString &caption);

} // namespace quelvar::store
