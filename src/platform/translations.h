#pragma once

#include <QLocale>
#include <QStringList>

// The catalogues that put the programs' texts, and Qt's own (the file dialog's, the standard
// buttons'), into the user's language. Without a catalogue for it every text stays as written.
namespace quelvar::platform {

// Where our catalogues are looked for: beside an installed program in the data folder
// (bin/../share/quelvar/translations), else in a build tree's translations/ folder.
QStringList translationFolders();

// Loads Qt's catalogue and ours for the locale's languages into the application object, which
// must exist. Gives the files loaded; a language without a catalogue is no error.
QStringList installTranslations(const QLocale &locale = QLocale(),
                                const QStringList &folders = translationFolders());

} // namespace quelvar::platform
