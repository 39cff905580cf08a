#pragma once

#include "settingssection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The per-user settings store: one text file per application,
// $XDG_CONFIG_HOME/<application>/settings.ini, one "[section]" per section and one "key=value"
// line per setting, a form for people to read and write (settingsrules.h). Keys
// compare case-sensitively ("Notepad" and "notepad" are two keys), as the platform's file names
// do. Any text is a key; a value is any text without a line break. Every change is a transaction
// of the file layer (filetransaction.h): it merges with concurrent writers, and a failed or killed
// one leaves the file as it was. The first release's file is converted by whoever opens an
// application's settings (firstreleaseform.h), not here.
namespace quelvar::files {

struct SettingsRow
{
    QString key;
    QString value;
    friend bool operator==(const SettingsRow &, const SettingsRow &) = default;
};

// Every key of a section with its value, in file order, the first of a key given twice;
// nothing when the section holds no key or does not exist. Lines that are no settings are read
// past. Raises Error 75 naming the file when it cannot be read (it is a folder, not readable, or
// a folder on its way cannot be searched). An empty application, section or key raises error 5.
std::optional<QList<SettingsRow>> GetAllSettings(const QString &application,
                                                 const QString &section);

// The same settings as views into the file's bytes, read once (settingssection.h): for a reader
// of a long section that needs few of its texts, or each of them once.
std::optional<SettingsSection> readSettingsSection(const QString &application,
                                                   const QString &section);

// Creates the key after the section's last setting, or replaces the value of its first line in
// place; every other byte of the file stays as it was. Raises Error 75 naming the file and the
// reason, and changes nothing, when the file cannot be read or written; error 5 for a value with
// a line break or a lone surrogate, or a section name that a header cannot hold (with "]", a
// line break, blanks at its ends or a lone surrogate).
void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value);

// SaveSetting of key and, when oldKey is another key, DeleteSetting of oldKey, in one
// transaction: a setting renamed is never there twice nor missing. Raises as SaveSetting does.
void ReplaceSetting(const QString &application,
                    const QString &section,
                    const QString &oldKey,
                    const QString &key,
                    const QString &value);

// Removes every line of the key in the section, and tells whether there was one; a key that is
// not there is no error and writes nothing. Otherwise raises Error as SaveSetting does.
bool DeleteSetting(const QString &application, const QString &section, const QString &key);

// The section as readSettingsSection() would give it if the settings file held fileBytes: for a
// file that is to be there but could not be written.
std::optional<SettingsSection> settingsSectionIn(QByteArray fileBytes, const QString &section);

// The rows of a section as GetAllSettings() gives them.
QList<SettingsRow> settingsRowsOf(const SettingsSection &section);

// The folder every application's settings folder is in: $XDG_CONFIG_HOME, else ~/.config.
QString settingsHome();

// The file that holds an application's settings.
QString settingsFilePath(const QString &application);

} // namespace quelvar::files
