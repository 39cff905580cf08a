#pragma once

// What the toolkit reads as it starts, made fit for the process it starts in.
namespace quelvar::toolkit {

// A desktop sets its platform theme (QT_QPA_PLATFORMTHEME, or -platformtheme) for every
// program, but a theme belongs to a display: GTK's ends the process when there is none. While
// the application object starts on a platform that shows nothing (offscreen, minimal), the theme
// is left out; restoreTheme() gives the environment its variable back afterwards, for the
// programs the process starts. Gives argc, which loses the -platformtheme pair it held.
int &leaveOutThemeWithoutDisplay(int &argc, char **argv);
void restoreTheme();

// Qt warns about a runtime folder it passes over ("QStandardPaths: wrong permissions on runtime
// directory ...", "... XDG_RUNTIME_DIR not set, defaulting to ..."). The programs pass over the
// same folders by the same rule, and say why only when neither folder is fit (see
// automation::privateRuntimeFolder), so those lines are left out.
// Called first thing in main; the handler stays for the life of the process.
void quietRuntimeFolderWarnings();

} // namespace quelvar::toolkit
