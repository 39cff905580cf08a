#include "settingsrules.h"

#include <QStringDecoder>
#include <QUtf8StringView>

#include <algorithm>
#include <cstring>

namespace quelvar::files {

namespace {

constexpr QByteArrayView kCommentStarts(";#");

// The blanks that QByteArrayView::trimmed() takes away.
bool isBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

char16_t codeAt(QByteArrayView text, qsizetype i)
{
    return uchar(text.at(i));
}

char16_t codeAt(const QString &text, qsizetype i)
{
    return text.at(i).unicode();
}

// The number that count hexadecimal digits of text from `from` give; -1 when they are none.
template<typename Text> int hexNumber(const Text &text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return -1;
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const int digit = hexValue(codeAt(text, i));
        if (digit < 0)
            return -1;
        number = number * 16 + digit;
    }
    return number;
}

// How many characters of text from i an escape takes ("%41", "%U0041"); 0 for none.
template<typename Text> qsizetype escapeLength(const Text &text, qsizetype i)
{
    if (codeAt(text, i) != u'%')
        return 0;
    if (hexNumber(text, i + 1, 2) >= 0)
        return 3;
    if (i + 1 < text.size() && codeAt(text, i + 1) == u'U' && hexNumber(text, i + 2, 4) >= 0)
        return 6;
    return 0;
}

// Strict UTF-8 that keeps a leading U+FEFF: QString::fromUtf8() would drop it, and so name a
// line otherwise than its bytes.
std::optional<QString> decodedText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The one identity of a name, for both the reader's and the writer's comparisons: its text as
// UTF-16 units, kept apart from the raw bytes of a name that is no text.
QByteArray identity(const std::optional<QString> &text, QByteArrayView bytes)
{
    if (!text)
        return 'B' + bytes.toByteArray();
    return 'T'
           + QByteArray(reinterpret_cast<const char *>(text->utf16()),
                        text->size() * qsizetype(sizeof(char16_t)));
}

// ASCII is valid UTF-8 and ends every character before it: only the text from the first byte
// that is no ASCII needs the full check. Eight bytes at a time, for the lines of a long file.
bool isValidUtf8(QByteArrayView text)
{
    constexpr quint64 kHighBits = 0x8080808080808080u;
    qsizetype ascii = 0;
    for (quint64 word; ascii + 8 <= text.size(); ascii += 8) {
        std::memcpy(&word, text.data() + ascii, sizeof word);
        if (word & kHighBits)
            break;
    }
    while (ascii < text.size() && uchar(text.at(ascii)) < 0x80)
        ++ascii;
    return QUtf8StringView(text.sliced(ascii)).isValidUtf8();
}

class SettingsRules final : public IniRules
{
public:
    // A line that is no valid UTF-8 is no setting; a header stays one, so that it still ends the
    // section before it, whatever it names.
    IniLine parse(QByteArrayView text) const override
    {
        IniLine line = parseIniLine(text, kCommentStarts);
        if (line.kind == IniLine::Entry && !isValidUtf8(text))
            return {};
        return line;
    }
    QByteArray sectionKey(QByteArrayView name) const override
    {
        name = name.trimmed();
        return identity(settingsSectionName(name), name);
    }
    QByteArray entryKey(QByteArrayView name) const override
    {
        name = name.trimmed();
        return identity(settingsKey(name), name);
    }

    // Strict UTF-8 decodes one way and encodes back to the same bytes, and bytes that are no
    // UTF-8 are their own identity: a name without an escape matches by its bytes alone. A
    // section's name holds no escapes at all.
    NameTest sectionTest(QByteArrayView name) const override
    {
        return [wanted = name.trimmed().toByteArray()](QByteArrayView line) {
            return line.trimmed() == wanted;
        };
    }
    NameTest entryTest(QByteArrayView name) const override
    {
        name = name.trimmed();
        const std::optional<QString> key = settingsKey(name);
        return [this, wanted = identity(key, name), plain = plainSpelling(name, key)](
                   QByteArrayView line) {
            line = line.trimmed();
            if (indexOfByte(line, '%') >= 0)
                return entryKey(line) == wanted;
            return plain && line == *plain;
        };
    }

    // A header starts with "[" after its blanks (parseIniLine()). A line of the key holds its
    // plain spelling, or a "%" (entryTest()).
    std::optional<QByteArrayList> headerClues() const override { return QByteArrayList{"["}; }
    std::optional<QByteArrayList> entryClues(QByteArrayView name) const override
    {
        name = name.trimmed();
        QByteArrayList clues{"%"};
        if (const std::optional<QByteArray> plain = plainSpelling(name, settingsKey(name)))
            clues.append(*plain);
        return clues;
    }

private:
    // The one spelling without "%" that a key's name (trimmed) has, if any: none for a lone
    // surrogate, which only an escape spells; the bytes themselves for a name that is no text.
    static std::optional<QByteArray> plainSpelling(QByteArrayView name,
                                                   const std::optional<QString> &key)
    {
        if (!key)
            return name.toByteArray();
        if (holdsLoneSurrogate(*key))
            return std::nullopt;
        return key->toUtf8();
    }
};

void appendEscape(QByteArray &text, char16_t c)
{
    if (c <= 0xFF)
        text += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    else
        text += "%U" + QByteArray::number(c, 16).rightJustified(4, '0').toUpper();
}

} // namespace

const IniRules &settingsRules()
{
    static const SettingsRules rules;
    return rules;
}

IniLine parseSettingsLine(QByteArrayView text, const LineMarks &marks)
{
    // ASCII is valid UTF-8; a line that starts with a byte other than a blank, "[" or a comment's
    // is an entry when its key, all before the first "=", is not empty; with no blank at the
    // key's end it is the key as it stands.
    if (marks.isAscii && marks.equals > 0) {
        const char first = text.front();
        if (!isBlank(uchar(first)) && !isBlank(uchar(text.at(marks.equals - 1))) && first != '['
            && std::find(kCommentStarts.begin(), kCommentStarts.end(), first)
                   == kCommentStarts.end())
            return {IniLine::Entry, text.first(marks.equals), marks.equals + 1};
    }
    return settingsRules().parse(text);
}

std::optional<QString> settingsSectionName(QByteArrayView name)
{
    return decodedText(name);
}

std::optional<QString> settingsKey(QByteArrayView name)
{
    if (!name.contains('%'))
        return decodedText(name);
    QString key;
    key.reserve(name.size());
    qsizetype plainStart = 0;
    const auto takePlain = [&](qsizetype end) {
        const std::optional<QString> plain = decodedText(name.sliced(plainStart, end - plainStart));
        if (plain)
            key += *plain;
        return plain.has_value();
    };
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = escapeLength(name, i);
        if (length == 0) {
            ++i;
            continue;
        }
        if (!takePlain(i))
            return std::nullopt;
        const bool unit = length == 6; // "%U" and four digits, else "%" and two
        key += QChar(char16_t(hexNumber(name, i + (unit ? 2 : 1), unit ? 4 : 2)));
        i += length;
        plainStart = i;
    }
    if (!takePlain(name.size()))
        return std::nullopt;
    return key;
}

std::optional<QString> settingsValue(QByteArrayView text)
{
    return decodedText(text);
}

bool isSettingsValue(QByteArrayView text)
{
    // Qt's check follows the same strict decoding, without writing out the text.
    return text.isValidUtf8();
}

QByteArray settingsKeyText(const QString &key)
{
    qsizetype leading = 0;
    while (leading < key.size() && isBlank(key.at(leading).unicode()))
        ++leading;
    qsizetype trailing = key.size();
    while (trailing > leading && isBlank(key.at(trailing - 1).unicode()))
        --trailing;
    QByteArray result;
    result.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        const bool paired = QChar::isHighSurrogate(c) && i + 1 < key.size()
                            && QChar::isLowSurrogate(key.at(i + 1).unicode());
        if (paired) {
            result += key.sliced(i, 2).toUtf8();
            ++i;
            continue;
        }
        const bool escaped = i < leading || i >= trailing || c == u'=' || c == u'\r' || c == u'\n'
                             || QChar::isSurrogate(c)
                             || (i == 0 && (c == u'[' || c == u';' || c == u'#'))
                             || escapeLength(key, i) > 0;
        if (escaped)
            appendEscape(result, c);
        else
            result += QStringView(key).sliced(i, 1).toUtf8();
    }
    return result;
}

namespace {
bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}
} // namespace

bool isSectionName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u']') && !holdsLineBreak(name)
           && !isBlank(name.front().unicode()) && !isBlank(name.back().unicode())
           && !holdsLoneSurrogate(name);
}

bool isValueText(const QString &value)
{
    return !holdsLineBreak(value) && !holdsLoneSurrogate(value);
}

bool holdsLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            return true;
    }
    return false;
}

} // namespace quelvar::files
