#include "profilerules.h"

#include <QStringDecoder>

#include <algorithm>

namespace quelvar::files {

namespace {

// The blanks that QByteArray::trimmed() takes away; a line holds no LF.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A name reduced so that names that match compare equal. Valid text is case-folded; bytes that
// are no valid text fold their ASCII letters only, so that no two different invalid names meet in
// a replacement character. The first byte keeps the two kinds apart.
QByteArray foldedName(QByteArrayView name)
{
    name = name.trimmed();
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(name);
    if (!decoder.hasError())
        return 'T' + text.toCaseFolded().toUtf8();
    return 'B' + name.toByteArray().toLower();
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

class ProfileRules final : public IniRules
{
public:
    // Only ";" starts a comment: "#" may begin a key. A value loses the blanks after "=".
    IniLine parse(QByteArrayView text) const override
    {
        IniLine line = parseIniLine(text, ";");
        while (line.kind == IniLine::Entry && line.valueStart < text.size()
               && isBlank(text.at(line.valueStart)))
            ++line.valueStart;
        return line;
    }
    QByteArray sectionKey(QByteArrayView name) const override { return foldedName(name); }
    QByteArray entryKey(QByteArrayView name) const override { return foldedName(name); }
    NameTest sectionTest(QByteArrayView name) const override { return foldedNameTest(name); }
    NameTest entryTest(QByteArrayView name) const override { return foldedNameTest(name); }

private:
    // An ASCII name is valid text whose folding is its ASCII lower case: it needs no decoding.
    static NameTest foldedNameTest(QByteArrayView name)
    {
        return [wanted = foldedName(name)](QByteArrayView line) {
            line = line.trimmed();
            if (!isAscii(line))
                return foldedName(line) == wanted;
            if (wanted.size() != line.size() + 1 || wanted.front() != 'T')
                return false;
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (asciiLower(line.at(i)) != wanted.at(i + 1))
                    return false;
            }
            return true;
        };
    }
};

} // namespace

bool isWritableProfileValue(QByteArrayView value)
{
    return !value.contains('\r') && !value.contains('\n');
}

bool isWritableProfileSection(QByteArrayView section)
{
    const QByteArrayView name = section.trimmed();
    return isWritableProfileValue(section) && !name.isEmpty() && !name.contains(']');
}

bool isWritableProfileKey(QByteArrayView key)
{
    const QByteArrayView name = key.trimmed();
    return isWritableProfileValue(key) && !name.isEmpty() && !name.contains('=')
           && !name.startsWith(';') && !name.startsWith('[');
}

const IniRules &profileRules()
{
    static const ProfileRules rules;
    return rules;
}

QByteArray profileValue(QByteArrayView text)
{
    text = text.trimmed();
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'')
        && text.back() == text.front())
        text = text.sliced(1, text.size() - 2);
    return text.toByteArray();
}

} // namespace quelvar::files
