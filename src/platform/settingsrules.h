#pragma once

#include "inidocument.h"

#include <QString>

// The settings store's file, for people: "[section]" headers and one "key=value" line per setting.
// A value is the line's text after its first "=", exactly as written. A key is the text before it,
// less the blanks around it; "%" and two hexadecimal digits in it stand for that character, which
// is how a key holds what cannot stand there as written: "=", a line break, blanks at its ends, a
// leading "[", ";" or "#", and a "%" that would read as such an escape. Lines starting with ";" or
// "#" are comments; a line without "=" or without a key is no setting. Keys and section names
// compare exactly (case-sensitively), and the first of two of the same name counts.
namespace quelvar::platform {

const IniRules &settingsRules();

// A key as it reads.
QString settingsKey(QByteArrayView name);

// A key as a line spells it.
QByteArray settingsKeyText(const QString &key);

} // namespace quelvar::platform
