#pragma once

#include <QString>

// What the executable knows of itself: its version information, where it lives, its help file.
namespace quelvar::platform::App {

QString title(); // "Quelvar"; also the settings store's application name
int major();
int minor();
int revision();
QString version();         // "1.0.0", the three numbers above
QString fileDescription(); // "A Launcher Addin for VB4"
QString comments();
QString legalCopyright();
QString makerEmail();
QString makerWeb();
// The name of the desktop entry the programs belong to, without ".desktop": their app id.
QString desktopEntry();

QString path();    // the executable's folder, without a trailing separator
QString exeName(); // the executable's base name, without folder
QString helpFile();
void setHelpFile(const QString &helpFile);

// The base name of an executable's file name: the name as it stands, less a final ".exe".
// Executables here carry no extension, so a period in the name is part of it: "quelvar-1.2".
QString exeNameOf(const QString &fileName);

} // namespace quelvar::platform::App
