#pragma once

#include <QList>
#include <QString>

#include <optional>

// The per-user settings store: one text file per application,
// $XDG_CONFIG_HOME/<application>/<application>.conf, one group per section, in QSettings' INI form.
// Keys compare case-sensitively ("Notepad" and "notepad" are two keys), as the platform's file
// names do. Any text is a key: "/", "\" and "%" are escaped in the file, so that every key
// round-trips. Every save is atomic and merges with concurrent writers.
namespace quelvar::platform {

struct SettingsRow
{
    QString key;
    QString value;
    friend bool operator==(const SettingsRow &, const SettingsRow &) = default;
};

// Every key of a section with its value, in the store's order (sorted by key, by UTF-16 code
// unit); nothing when the section holds no key or does not exist. A file written by hand gives
// every setting QSettings reads in it, also when it holds lines that are not settings or its last
// line has no line end. Raises Error naming the file when the file exists but cannot be read (it
// is a folder, or not readable). An empty application, section or key raises error 5.
std::optional<QList<SettingsRow>> GetAllSettings(const QString &application,
                                                 const QString &section);

// Creates the key or replaces its value. Raises Error naming the file, and writes nothing, when
// the file cannot be read or written, or when rewriting it would drop or change a line of it (a
// comment, a line that is not a setting, a setting given twice, a last line cut off inside a
// value): the error names the first such line. So nothing a user wrote into the file is lost.
void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value);

// Removes the key; a key that is not there is no error and writes nothing. Otherwise raises Error
// as SaveSetting does.
void DeleteSetting(const QString &application, const QString &section, const QString &key);

// The file that holds an application's settings.
QString settingsFilePath(const QString &application);

} // namespace quelvar::platform
