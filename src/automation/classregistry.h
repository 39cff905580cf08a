#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The class registry: which executable serves a class, found by its programmatic name. One INI
// file per class, <ProgId>.ini in the folder quelvar/classes of each XDG data folder: the user's
// own ($XDG_DATA_HOME, ~/.local/share when unset) first, then those of $XDG_DATA_DIRS, where an
// installed package puts its record. The first folder that has a record of a name decides it.
// Computed from the environment at every call.
namespace quelvar::automation {

struct ClassRecord
{
    QString progId;      // "Project.Class": letters, digits, "_" and periods, at most 39
    QString classId;     // the class's fixed id, "{...}"
    QString interfaceId; // its default interface's fixed id
    QString description; // the type library's description
    // The absolute path of the server executable. A record's file may name it relative to the
    // file's own folder (an installed record, which then holds wherever the tree is installed);
    // a record read gives it absolute.
    QString executable;
    friend bool operator==(const ClassRecord &, const ClassRecord &) = default;
};

// The user's own folder of records, the one registerClass() writes.
QString classRegistryFolder();
// Every folder records are looked up in, in the order they are looked up in.
QStringList classRegistryFolders();

// Writes record into the user's own folder, or replaces the record of the same programmatic name
// (one that is the same already is left alone), as one transaction of the file layer: the file is
// 0600 and its folders 0700, whatever the umask, since it names the program a host runs. Raises
// Error 5 for a name that is not a programmatic name, an executable path that is not absolute, or a
// text with a line break; 75 naming the file when the record cannot be read or written.
void registerClass(const ClassRecord &record);

// Whether the record's executable is there to be run.
bool isLoadable(const ClassRecord &record);

// The record of progId; its letters match without regard to case, as programmatic names do. The
// first record in lookup order whose executable is there: one whose program is gone (an
// install removed) does not hide the next. When none is loadable, the first found. Nothing when no
// such class is registered. Raises Error 75 naming the file when a record cannot be read.
std::optional<ClassRecord> findClass(const QString &progId);

// Every registered class, each as findClass() finds it, in the order of their programmatic names.
// A file that is not a record is passed over; raises as findClass() does.
QList<ClassRecord> registeredClasses();

// The record of progId, for creating its object, as findClass() finds it, with the files of the
// records passed over on the way because their programs are gone, so that the user can be told
// which to remove.
struct ResolvedClass
{
    ClassRecord record;
    QStringList staleRecordFiles;
};
// Raises Error 429 naming progId when no such class is registered (saying how a class gets
// registered) or no record of it names a program that is there (naming the record's file), 75
// as findClass() does.
ResolvedClass resolveClass(const QString &progId);

// What to tell the user of the records resolved passed over: one text naming their files and the
// record used instead; empty when none was passed over.
QString staleRecordsMessage(const ResolvedClass &resolved);

} // namespace quelvar::automation
