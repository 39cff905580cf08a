#pragma once

#include "settings.h"

#include <QList>
#include <QString>

#include <optional>

// The settings file of the first release (1.0.0), "<application>.conf", which it wrote through
// QSettings. It is read once, by QSettings itself, as the first release read it, when the
// application has no file of its own yet; what it held is written as that file, and the old one
// stays as it was. Nothing else reads it, and nothing writes it.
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

} // namespace quelvar::files
