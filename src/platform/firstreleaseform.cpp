/*
 * Moves a settings file between two spellings of the same lines: the one QSettings writes and the
 * store's own. Recognition rests on round trips: parseFirstReleaseLine() decodes a line leniently,
 * encodes the result again and accepts the line only when the bytes come out identical. The
 * decoders may therefore return nonsense for bad input, but the encoders must match QSettings byte
 * for byte. FirstReleaseFormCheck runs that parse over a file and compares each result with what
 * settingsRules() reads; conversion uses the same parse and then writes the store's spelling.
 */
#include "firstreleaseform.h"

#include "inidocument.h"
#include "settingsrules.h"

namespace quelvar::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The store's own escapes, which the first release put into keys before Qt escaped them again.
QString storeUnescaped(const QString &name)
{
    QString result;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Near the end of the name mid() gives a shorter view, which matches none of the codes, so
        // a trailing "%" is copied as it is.
        const QStringView code = QStringView(name).mid(i + 1, 2);
        if (name.at(i) == u'%' && code.compare(u"25", Qt::CaseInsensitive) == 0)
            result += u'%';
        else if (name.at(i) == u'%' && code.compare(u"2F", Qt::CaseInsensitive) == 0)
            result += u'/';
        else if (name.at(i) == u'%' && code.compare(u"5C", Qt::CaseInsensitive) == 0)
            result += u'\\';
        else {
            result += name.at(i);
            continue;
        }
        // Skips the two code characters, so what was decoded is not decoded again: "%252F" gives
        // "%2F", not "/".
        i += 2;
    }
    return result;
}

// QSettings' escaping of a key.
QByteArray qtEscapedKey(const QString &key)
{
    QByteArray result;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        // A "/" separates groups and is written as a backslash; a real backslash in the key takes
        // the "%5C" route below, so the two stay apart.
        if (c == u'/') {
            result += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                   || c == u'_' || c == u'-' || c == u'.') {
            result += char(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += kHexDigits[c / 16];
            result += kHexDigits[c % 16];
        } else {
            // Above 0xFF each UTF-16 unit gets four digits, highest first: U+20AC becomes
            // "%U20AC", while a blank is "%20".
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += kHexDigits[(c >> shift) & 0xF];
        }
    }
    return result;
}

// The inverse of qtEscapedKey() for what it writes; round trips tell what it did not write.
QString qtUnescapedKey(QByteArrayView key)
{
    QString result;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char c = key.at(i);
        if (c == '\\') {
            result += u'/';
        } else if (c == '%' && i + 5 < key.size() && key.at(i + 1) == 'U') {
            result += QChar(
                char16_t(QByteArray(key.sliced(i + 2, 4).data(), 4).toUShort(nullptr, 16)));
            i += 5;
        } else if (c == '%' && i + 2 < key.size()) {
            result += QChar(
                char16_t(QByteArray(key.sliced(i + 1, 2).data(), 2).toUShort(nullptr, 16)));
            i += 2;
        } else {
            result += QChar::fromLatin1(c);
        }
    }
    return result;
}

// QSettings' writing of a text value.
QByteArray qtEscapedValue(QString text)
{
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const QChar qc : std::as_const(text)) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        // A hex digit right after "\0" or "\x1" would be read as part of that escape, so it is
        // escaped too: U+0001 followed by "b" becomes "\x1\x62". The flag stays set here because
        // the next character could extend this escape in the same way.
        if (escapeNextIfDigit && isHexDigit(c)) {
            result += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case u'\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            result += "\\a";
            break;
        case u'\b':
            result += "\\b";
            break;
        case u'\f':
            result += "\\f";
            break;
        case u'\n':
            result += "\\n";
            break;
        case u'\r':
            result += "\\r";
            break;
        case u'\t':
            result += "\\t";
            break;
        case u'\v':
            result += "\\v";
            break;
        case u'"':
        case u'\\':
            result += '\\';
            result += char(c);
            break;
        default:
            if (c <= 0x1F) {
                result += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else {
                result += QString(qc).toUtf8();
            }
        }
    }
    // An empty value gets no quotes, and the check for emptiness must come before front() and
    // back().
    if (needsQuotes || (!result.isEmpty() && (result.front() == ' ' || result.back() == ' ')))
        result = '"' + result + '"';
    return result;
}

// What "\c" stands for; 0 for no such escape.
char namedEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '\\':
        return c;
    default:
        return 0;
    }
}

// The text of a value that qtEscapedValue() wrote; anything else may come out wrong, and the
// round trip tells.
QString qtUnescapedValue(QByteArrayView value)
{
    QString text;
    QByteArray plain; // UTF-8 bytes not yet decoded
    const auto flush = [&] {
        text += QString::fromUtf8(plain);
        plain.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // Only quotes that enclose the value arrive here, since an escaped one is consumed with
        // its backslash below. A stray quote is dropped as well and then missed by the round trip.
        if (c == '"')
            continue;
        if (c != '\\' || i + 1 == value.size()) {
            plain += c;
            continue;
        }
        const char escaped = value.at(++i);
        if (const char named = namedEscape(escaped)) {
            plain += named;
        } else if (escaped == 'x' || escaped == '0') {
            // The escape gives a UTF-16 unit, not UTF-8 bytes, so the bytes collected so far must
            // be decoded first to keep the text in order.
            flush();
            qsizetype end = i + 1;
            // Takes as many hex digits as follow, which is why the writer escapes a digit after
            // such an escape. Too many digits overflow to 0 and fail the round trip.
            while (end < value.size() && isHexDigit(char16_t(value.at(end))))
                ++end;
            const QByteArray digits = value.sliced(i + 1, end - i - 1).toByteArray();
            text += QChar(char16_t(escaped == '0' ? 0 : digits.toUShort(nullptr, 16)));
            // The loop's own increment follows: after "\x" it goes on at the first byte that is no
            // digit, after "\0" right behind the zero.
            i = escaped == '0' ? i : end - 1;
        } else {
            // An unknown escape keeps its backslash, which the writer would double, so the caller
            // refuses the line.
            plain += '\\';
            plain += escaped;
        }
    }
    flush();
    if (text.startsWith(u"@@"))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<FirstReleaseLine> parseFirstReleaseLine(QByteArrayView text)
{
    if (text.isEmpty())
        return FirstReleaseLine{};
    if (text.startsWith('[') && text.endsWith(']') && text.size() > 2) {
        const QByteArrayView name = text.sliced(1, text.size() - 2);
        // Needs its own case: the key decoder would take "%Ge" for a hex escape and the round trip
        // would refuse the line.
        if (name == "%General") // Qt's spelling of a group of that name
            return FirstReleaseLine{FirstReleaseLine::Section, QStringLiteral("General"), {}};
        const QString qtName = qtUnescapedKey(name);
        if (qtEscapedKey(qtName) != name)
            return std::nullopt;
        return FirstReleaseLine{FirstReleaseLine::Section, storeUnescaped(qtName), {}};
    }
    const qsizetype equals = text.indexOf('=');
    // The first "=" is the right place to split, as one inside a key is written "%3D".
    if (equals <= 0)
        return std::nullopt;
    const QByteArrayView key = text.first(equals);
    const QByteArrayView value = text.sliced(equals + 1);
    // Two layers come off in turn: "50%2525" in the file is "50%25" to Qt and "50%" to the store.
    // Only Qt's layer is checked by the round trip.
    const QString qtKey = qtUnescapedKey(key);
    // QSettings marks values that are not plain text with a single "@"; these are refused, while
    // "@@" is text that starts with "@".
    if (qtEscapedKey(qtKey) != key || (value.startsWith('@') && !value.startsWith("@@")))
        return std::nullopt;
    const QString valueText = qtUnescapedValue(value);
    if (qtEscapedValue(valueText) != value)
        return std::nullopt;
    // The kind is taken from Qt's key, before the store's escapes are undone, because those can
    // bring in a "/" too: "a%252Fb" is an Entry and "a\b" a SubgroupEntry, though both get the
    // name "a/b".
    return FirstReleaseLine{qtKey.contains(u'/') ? FirstReleaseLine::SubgroupEntry
                                                 : FirstReleaseLine::Entry,
                            storeUnescaped(qtKey),
                            valueText};
}

void FirstReleaseFormCheck::look(QByteArrayView line)
{
    if (!m_possible)
        return;
    const std::optional<FirstReleaseLine> first = parseFirstReleaseLine(line);
    // One refused line settles the answer for the whole file, whatever the lines before it showed.
    if (!first) {
        m_possible = false;
        return;
    }
    // One difference is enough, but later lines still have to pass the parse above, so this return
    // must stay after it.
    if (m_differs)
        return;
    const IniLine own = settingsRules().parse(line);
    if (first->kind != FirstReleaseLine::Blank && own.kind == IniLine::Other) {
        m_differs = true;
        return;
    }
    switch (first->kind) {
    case FirstReleaseLine::Blank:
        break;
    case FirstReleaseLine::Section:
        m_differs = QString::fromUtf8(own.name) != first->name;
        break;
    case FirstReleaseLine::Entry:
    case FirstReleaseLine::SubgroupEntry:
        // Compares the raw text after the key with the decoded value: the line a="b;c" differs, as
        // only the first release's reading drops the quotes.
        m_differs = settingsKey(own.name) != first->name
                    || QString::fromUtf8(line.sliced(own.valueStart)) != first->value;
        break;
    }
}

bool isInFirstReleaseForm(const LineDocument &lines)
{
    // An empty file, or one of blank lines only, shows no difference and so is not in this form.
    FirstReleaseFormCheck check;
    for (qsizetype i = 0; i < lines.lineCount() && check.stillPossible(); ++i)
        check.look(lines.line(i));
    return check.holds();
}

void convertFromFirstReleaseForm(LineDocument &lines)
{
    for (qsizetype i = 0; i < lines.lineCount(); ++i) {
        // Lines are replaced one for one, so the index stays right; a line that does not parse is
        // left alone.
        const std::optional<FirstReleaseLine> line = parseFirstReleaseLine(lines.line(i));
        if (!line)
            continue;
        switch (line->kind) {
        case FirstReleaseLine::Blank:
        case FirstReleaseLine::SubgroupEntry:
            break;
        case FirstReleaseLine::Section:
            // A "]" in the name would end the header early when read back, as a section name runs
            // to the first "]"; such a line stays as it was.
            if (!line->name.contains(u']'))
                lines.replaceLine(i, '[' + line->name.toUtf8() + ']');
            break;
        case FirstReleaseLine::Entry:
            if (!line->value.contains(u'\n') && !line->value.contains(u'\r'))
                lines.replaceLine(i, settingsKeyText(line->name) + '=' + line->value.toUtf8());
            break;
        }
    }
}

void keepInOwnForm(LineDocument &lines)
{
    // The inserted line settles the form because parseFirstReleaseLine() refuses it: the text
    // before its first "=" holds ";" and blanks, which QSettings would have escaped in a key. A
    // second call therefore finds the file in its own form and adds nothing.
    if (isInFirstReleaseForm(lines))
        lines.insertLine(0,
                         "; Quelvar's settings: one \"key=value\" line per setting, each value "
                         "taken as written (see Quelvar's README)");
}

} // namespace quelvar::platform
