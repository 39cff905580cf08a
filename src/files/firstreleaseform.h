#pragma once

#include "settings.h"

#include <QList>
#include <QString>

#include <optional>

// The settings file of the first release (1.0.0), "<application>.conf", which it wrote through
// QSettings. It is read once, by QSettings itself, as the first release read it, when the
// application has no file of its own yet; what it held is written as that file, and the old one
// stays as it was. Nothing else reads it, and nothing writes it. QSettings reads a copy of its
// bytes in memory, which nothing has to remove, however the process ends.
namespace quelvar::files {

struct FirstReleaseSection
{
    QString name;
    QList<SettingsRow> rows; // as the first release's GetAllSettings gave them
};

// Every section of the file as the first release read it, in QSettings' order. What it never
// listed is not here either: keys in a subgroup ("sub\key", or a header "[Programs\sub]"), keys
// outside any section, and a group that no section name escapes to ("[50%]", "[a%252fb]").
// Nothing when there is no such file. Raises Error 75 naming the file when it cannot be read.
std::optional<QList<FirstReleaseSection>> readFirstRelease(const QString &path);

// The settings store's own file holding what readFirstRelease() gives, each setting once. What
// the store's form cannot hold (a command with a line break or a lone surrogate, a section that
// no header can name) is left out, each with a comment that names it. Nothing when there is no
// such file.
std::optional<QByteArray> convertedFirstRelease(const QString &path);

// The file the first release kept an application's settings in.
QString firstReleaseFilePath(const QString &application);

// For an application that has no settings file yet and has the first release's: writes its own,
// converted, in the transaction that makes it, so that two first starts convert once. Raises as
// changeFile() does, and Error 75 naming the first release's file when it cannot be read. To be
// called before the settings are read or changed.
void convertFirstRelease(const QString &application);

// The same for a reader, whom a file that cannot be written must not stop: nothing once the
// settings file is there (also when it could be written now), else the converted bytes to read in
// its place (settingsInBytes()); why they could not be saved is said once a process on standard
// error, and the next process converts again.
std::optional<QByteArray> convertFirstReleaseToRead(const QString &application);

} // namespace quelvar::files
