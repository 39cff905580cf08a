#pragma once

#include <QString>

#include <optional>

// The per-user class registry: which executable serves a class, found by its programmatic name.
// One INI file per class, $XDG_DATA_HOME/quelvar/classes/<ProgId>.ini (~/.local/share when the
// variable is unset), computed from the environment at every call.
namespace quelvar::automation {

struct ClassRecord
{
    QString progId;      // "Project.Class": letters, digits, "_" and periods, at most 39
    QString classId;     // the class's fixed id, "{...}"
    QString interfaceId; // its default interface's fixed id
    QString description; // the type library's description
    QString executable;  // the absolute path of the server executable
    friend bool operator==(const ClassRecord &, const ClassRecord &) = default;
};

// The folder that holds the records.
QString classRegistryFolder();

// Writes record, or replaces the record of the same programmatic name (one that is the same
// already is left alone), as one transaction of the file layer: the file is 0600 and its folders
// 0700, whatever the umask, since it names the program a host runs. Raises Error 5 for a name
// that is not a programmatic name, an executable path that is not absolute, or a text with a line
// break; 75 naming the file when the record cannot be read or written.
void registerClass(const ClassRecord &record);

// The record of progId; its letters match without regard to case, as programmatic names do.
// Nothing when no such class is registered. Raises Error 75 naming the file when its record
// cannot be read.
std::optional<ClassRecord> findClass(const QString &progId);

// The record of progId, for creating its object. Raises Error 429 naming progId when no such
// class is registered or its executable is gone, 75 as findClass() does.
ClassRecord resolveClass(const QString &progId);

} // namespace quelvar::automation
