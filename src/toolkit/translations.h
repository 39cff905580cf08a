#pragma once

#include <QLocale>
#include <QStringList>

// The catalogues that put the programs' texts, and Qt's own (the file dialog's, the standard
// buttons'), into the user's language. Without a catalogue for it every text stays as written.
namespace quelvar::toolkit {

// Where our catalogues are looked for: beside an installed program in the data folder
// (bin/../share/quelvar/translations), else in a build tree's translations/ folder.
QStringList translationFolders();

// The user's locale for messages. Under the C or POSIX locale (LC_ALL, else LC_MESSAGES, else
// LANG, none set being C) it is the C locale whatever LANGUAGE says, as gettext has it: the
// messages stay as written. Qt alone would take LANGUAGE's languages.
QLocale messagesLocale();

// Loads Qt's catalogue and ours for the locale's languages into the application object, which
// must exist. Gives the files loaded; a language without a catalogue is no error, and the C
// locale loads nothing.
QStringList installTranslations(const QLocale &locale = messagesLocale(),
                                const QStringList &folders = translationFolders());

} // namespace quelvar::toolkit
