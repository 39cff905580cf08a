#pragma once

#include "inidocument.h"
#include "linesweep.h"

#include <QString>

#include <optional>

// The settings store's file, for people: "[section]" headers and one "key=value" line per setting,
// in UTF-8. A value is the line's text after its first "=", exactly as written. A key is the text
// before it, less the blanks around it; in it "%" and two hexadecimal digits stand for the
// character of that number, and "%U" and four for that UTF-16 unit (as Qt spells keys), which is
// how a key holds what cannot stand there as written: "=", a line break, blanks at its ends, a
// leading "[", ";" or "#", a lone surrogate, and a "%" that would read as an escape. Lines starting
// with ";" or "#" are comments. A section's name is its header's text as written.
//
// Names are compared as the text they spell, exactly: case-sensitively, and with every character
// counted, invisible ones too (a byte order mark inside the brackets or before a key is part of the
// name; only one at the very start of the file belongs to no line). Reader and writer both find a
// name through the functions below, so a line names the same setting for both. A line that is no
// valid UTF-8 is one the store cannot use: it is no setting for either, listed by no read and
// changed by no write.
namespace quelvar::files {

const IniRules &settingsRules();

// settingsRules().parse() of a line's text, told from its marks alone for the line a long list is
// made of: in ASCII, its key from its first byte to its "=", neither end a blank, no header and
// no comment. Any other line the rules parse.
IniLine parseSettingsLine(QByteArrayView text, const LineMarks &marks);

// The text a section header's name or a key spells; nothing when its bytes are no valid UTF-8.
std::optional<QString> settingsSectionName(QByteArrayView name);
std::optional<QString> settingsKey(QByteArrayView name);

// A value's text; nothing when its bytes are no valid UTF-8.
std::optional<QString> settingsValue(QByteArrayView text);
// Whether settingsValue() gives a text for these bytes, without keeping it.
bool isSettingsValue(QByteArrayView text);

// A key as a line spells it: settingsKey() of it gives key back.
QByteArray settingsKeyText(const QString &key);

// Whether a header gives name back: a name that is not empty, without "]", a line break, blanks
// at its ends or a lone surrogate.
bool isSectionName(const QString &name);

// Whether a line gives value back: a value without a line break or a lone surrogate.
bool isValueText(const QString &value);

// Whether text holds half of a surrogate pair without the other, which no UTF-8 can hold.
bool holdsLoneSurrogate(QStringView text);

} // namespace quelvar::files
