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
// already is left alone). Raises Error 5 for a name
// that is not a programmatic name or an executable path that is not absolute, 75 when the record
// cannot be written.
void registerClass(const ClassRecord &record);

// The record of progId; its letters match without regard to case, as programmatic names do.
// Nothing when no such class is registered.
std::optional<ClassRecord> findClass(const QString &progId);

// The record of progId, for creating its object. Raises Error 429 naming progId when no such
// class is registered or its executable is gone.
ClassRecord resolveClass(const QString &progId);

} // namespace quelvar::automation
