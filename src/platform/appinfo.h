#pragma once

#include <QString>

// What the executable knows of itself: its version information, where it lives, its help file.
namespace quelvar::platform::App {

QString title(); // "Quelvar"; also the settings store's application name
int major();
int minor();
int revision();
QString fileDescription(); // "A Launcher Addin for VB4"
QString comments();
QString legalCopyright();
QString makerEmail();
QString makerWeb();

QString path();    // the executable's folder, without a trailing separator
QString exeName(); // the executable's base name, without folder
QString helpFile();
void setHelpFile(const QString &helpFile);

} // namespace quelvar::platform::App
