#pragma once

#include "inidocument.h"

// The profile functions' reading of an INI file (profile.h gives the rules), for every file read
// that way: "VB.INI" and the class records.
namespace quelvar::platform {

const IniRules &profileRules();

// An INI document of bytes, read by the profile functions' rules.
inline IniDocument profileDocument(QByteArrayView bytes)
{
    return IniDocument(LineDocument(bytes), profileRules());
}

// What a value's text stands for: less the blanks around it and one pair of matching quotes.
QByteArray profileValue(QByteArrayView text);

} // namespace quelvar::platform
