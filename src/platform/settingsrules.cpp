/*
 * Translates names between a settings file and the program, so that a key with awkward characters
 * survives being written and read back. Section names are only trimmed, while entry keys are
 * trimmed and then decoded by settingsKey(). settingsKeyText() is the counterpart for writing;
 * both ask startsAnEscape() what counts as an escape, so they must change together.
 */
#include "settingsrules.h"

namespace quelvar::platform {

namespace {

// The blanks that QByteArrayView::trimmed() takes away.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool startsAnEscape(QByteArrayView text, qsizetype i)
{
    // The size test comes first, so a "%" among the last two bytes stays literal and nothing past
    // the end is read.
    return i + 2 < text.size() && text.at(i) == '%' && hexValue(text.at(i + 1)) >= 0
           && hexValue(text.at(i + 2)) >= 0;
}

class SettingsRules final : public IniRules
{
public:
    IniLine parse(QByteArrayView text) const override { return parseIniLine(text, ";#"); }
    QByteArray sectionKey(QByteArrayView name) const override
    {
        return name.trimmed().toByteArray();
    }
    QByteArray entryKey(QByteArrayView name) const override
    {
        // Trimming precedes decoding, so "%20a" keeps its leading blank.
        return settingsKey(name.trimmed()).toUtf8();
    }
};

} // namespace

const IniRules &settingsRules()
{
    static const SettingsRules rules;
    return rules;
}

QString settingsKey(QByteArrayView name)
{
    if (!name.contains('%'))
        return QString::fromUtf8(name);
    QByteArray text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (startsAnEscape(name, i)) {
            // The digits give a code point, not a raw byte: "%E9" is U+00E9, appended as two UTF-8
            // bytes.
            const char16_t escaped
                = char16_t(hexValue(name.at(i + 1)) * 16 + hexValue(name.at(i + 2)));
            text += QString(QChar(escaped)).toUtf8();
            i += 2;
        } else {
            text += name.at(i);
        }
    }
    return QString::fromUtf8(text);
}

QByteArray settingsKeyText(const QString &key)
{
    const QByteArray text = key.toUtf8();
    qsizetype leading = 0;
    while (leading < text.size() && isBlank(text.at(leading)))
        ++leading;
    qsizetype trailing = text.size();
    while (trailing > leading && isBlank(text.at(trailing - 1)))
        --trailing;
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // A "%" is escaped only where settingsKey() would decode it: "100%" stays, "%41" becomes
        // "%2541".
        const bool escaped = i < leading || i >= trailing || c == '=' || c == '\r' || c == '\n'
                             || (i == 0 && (c == '[' || c == ';' || c == '#'))
                             || startsAnEscape(text, i);
        // Padded to two digits, so a leading tab gives "%09".
        if (escaped)
            result += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            result += c;
    }
    return result;
}

} // namespace quelvar::platform
