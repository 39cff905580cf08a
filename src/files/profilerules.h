#pragma once

#include "inidocument.h"

// The profile functions' reading of an INI file (profile.h gives the rules), for every file read
// that way: "VB.INI" and the class records.
namespace quelvar::files {

const IniRules &profileRules();

// An INI document of bytes, read by the profile functions' rules.
inline IniDocument profileDocument(QByteArray bytes)
{
    return IniDocument(LineDocument(std::move(bytes)), profileRules());
}

// Whether a line written from these names gives them back when read by these rules: a section,
// trimmed, not empty and without "]"; a key, trimmed, not empty, without "=" and not starting
// with ";" or "["; neither holding a line break (CR or LF), and a value holding none either.
bool isWritableProfileSection(QByteArrayView section);
bool isWritableProfileKey(QByteArrayView key);
bool isWritableProfileValue(QByteArrayView value);

// What a value's text stands for: less the blanks around it and one pair of matching quotes.
QByteArray profileValue(QByteArrayView text);

} // namespace quelvar::files
