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
// unit); nothing when the section holds no key or does not exist. Raises Error naming the file
// when the file exists but cannot be read, or ends in the middle of a line (it was cut off; every
// line the store writes ends in a line end). An empty application, section or key raises error 5.
std::optional<QList<SettingsRow>> GetAllSettings(const QString &application,
                                                 const QString &section);

// Creates the key or replaces its value. Raises Error (and writes nothing) when the file cannot be
// read or written, so that entries that were readable before are never destroyed.
void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value);

// Removes the key; a key that is not there is no error. Raises Error as SaveSetting does.
void DeleteSetting(const QString &application, const QString &section, const QString &key);

// The file that holds an application's settings.
QString settingsFilePath(const QString &application);

} // namespace quelvar::platform
