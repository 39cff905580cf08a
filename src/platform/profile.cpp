#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace quelvar::platform {

namespace {

// One line of a profile file as it stands: its text and its own line end ("\r\n", "\n", or
// nothing on a last line that has none). Joining them again gives back the file byte for byte.
struct Line
{
    QByteArray text;
    QByteArray end;
};

using Lines = QList<Line>;

enum class LineKind { Other, Section, Entry };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QByteArray name;          // the section's name or the entry's key, trimmed
    qsizetype valueStart = 0; // entry: where the value begins (after "=" and the blanks after it)
};

// The blanks that QByteArray::trimmed() takes away; a line holds no LF.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

ParsedLine parseLine(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        return {LineKind::Section, trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed(), 0};
    }
    if (trimmed.startsWith(';'))
        return {};
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    const QByteArray key = text.left(equals).trimmed();
    if (key.isEmpty())
        return {};
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && isBlank(text.at(valueStart)))
        ++valueStart;
    return {LineKind::Entry, key, valueStart};
}

// A name reduced so that names that match compare equal. Valid text is case-folded; bytes that
// are no valid text fold their ASCII letters only, so that no two different invalid names meet in
// a replacement character. The first byte keeps the two kinds apart.
QByteArray foldedName(const QByteArray &name)
{
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(name);
    if (!decoder.hasError())
        return 'T' + text.toCaseFolded().toUtf8();
    return 'B' + name.toLower();
}

// A UTF-8 byte order mark at the start of a file belongs to no line: the first header behind
// it is a header. It is read past and written back as it was.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

QByteArray byteOrderMarkOf(const QByteArray &bytes)
{
    return bytes.startsWith(kByteOrderMark) ? QByteArray(kByteOrderMark) : QByteArray();
}

Lines splitLines(const QByteArray &bytes)
{
    Lines lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.append({bytes.mid(start), {}});
            break;
        }
        const bool crlf = newline > start && bytes.at(newline - 1) == '\r';
        const qsizetype textEnd = crlf ? newline - 1 : newline;
        lines.append({bytes.mid(start, textEnd - start), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
}

QByteArray joinLines(const Lines &lines)
{
    QByteArray bytes;
    for (const Line &line : lines)
        bytes += line.text + line.end;
    return bytes;
}

// The line end for new lines: the file's own, told by its first line.
QByteArray lineEndOf(const Lines &lines)
{
    for (const Line &line : lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return "\n";
}

// A section as lines [header, end): its header and the lines up to the next header.
struct SectionSpan
{
    qsizetype header;
    qsizetype end;
};

QList<SectionSpan> sectionsNamed(const Lines &lines, const QByteArray &folded)
{
    QList<SectionSpan> spans;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parseLine(lines.at(i).text);
        if (parsed.kind != LineKind::Section)
            continue;
        if (!spans.isEmpty() && spans.last().end < 0)
            spans.last().end = i;
        if (foldedName(parsed.name) == folded)
            spans.append({i, -1});
    }
    if (!spans.isEmpty() && spans.last().end < 0)
        spans.last().end = lines.size();
    return spans;
}

std::optional<SectionSpan> firstSectionNamed(const Lines &lines, const QByteArray &folded)
{
    const QList<SectionSpan> spans = sectionsNamed(lines, folded);
    if (spans.isEmpty())
        return std::nullopt;
    return spans.first();
}

// The entries of key in a section, first to last.
QList<qsizetype> entriesOf(const Lines &lines, SectionSpan section, const QByteArray &folded)
{
    QList<qsizetype> found;
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        const ParsedLine parsed = parseLine(lines.at(i).text);
        if (parsed.kind == LineKind::Entry && foldedName(parsed.name) == folded)
            found.append(i);
    }
    return found;
}

QByteArray unquoted(QByteArray value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

std::optional<QByteArray>
lookUp(const Lines &lines, const QByteArray &section, const QByteArray &key)
{
    const auto span = firstSectionNamed(lines, foldedName(section.trimmed()));
    if (!span)
        return std::nullopt;
    const QList<qsizetype> entries = entriesOf(lines, *span, foldedName(key.trimmed()));
    if (entries.isEmpty())
        return std::nullopt;
    const QByteArray &text = lines.at(entries.first()).text;
    return unquoted(text.mid(parseLine(text).valueStart).trimmed());
}

// Each name once (the first spelling), in file order; empty names could not be listed.
QByteArrayList distinctNames(const QByteArrayList &names)
{
    QByteArrayList distinct;
    QSet<QByteArray> seen;
    for (const QByteArray &name : names) {
        if (!name.isEmpty() && !seen.contains(foldedName(name))) {
            seen.insert(foldedName(name));
            distinct.append(name);
        }
    }
    return distinct;
}

QByteArrayList sectionNames(const Lines &lines)
{
    QByteArrayList names;
    for (const Line &line : lines) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section)
            names.append(parsed.name);
    }
    return distinctNames(names);
}

// Nothing when there is no such section.
std::optional<QByteArrayList> keyNames(const Lines &lines, const QByteArray &section)
{
    const auto span = firstSectionNamed(lines, foldedName(section.trimmed()));
    if (!span)
        return std::nullopt;
    QByteArrayList names;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const ParsedLine parsed = parseLine(lines.at(i).text);
        if (parsed.kind == LineKind::Entry)
            names.append(parsed.name);
    }
    return distinctNames(names);
}

// Needs size to be at least 1, as size - 1 would wrap at 0. With size 4, "hello" becomes "hel" and
// a code 0, and the result is 3.
unsigned long copyString(const QByteArray &text, char *buffer, unsigned long size)
{
    const auto copied = std::min<unsigned long>(size - 1, static_cast<unsigned long>(text.size()));
    std::memcpy(buffer, text.constData(), copied);
    buffer[copied] = '\0';
    return copied;
}

unsigned long copyDefault(const char *defaultValue, char *buffer, unsigned long size)
{
    QByteArray fallback(defaultValue ? defaultValue : "");
    while (!fallback.isEmpty() && isBlank(fallback.back()))
        fallback.chop(1);
    return copyString(fallback, buffer, size);
}

// The names "ab" and "cd" make 7 bytes with their codes 0. Size 7 takes them whole and gives 6;
// size 6 copies "ab", a code 0 and "c", adds two codes 0 and gives 4.
unsigned long copyList(const QByteArrayList &names, char *buffer, unsigned long size)
{
    QByteArray list;
    for (const QByteArray &name : names)
        list += name + '\0';
    list += '\0';
    if (static_cast<unsigned long>(list.size()) <= size) {
        std::memcpy(buffer, list.constData(), static_cast<size_t>(list.size()));
        return static_cast<unsigned long>(list.size()) - 1;
    }
    // At size 1 there is no room for two codes 0, and size - 2 would wrap.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.constData(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

QString windowsFolder()
{
    // A variable that is set but empty counts as unset, so the next one is tried.
    for (const char *variable : {"WINDIR", "XDG_CONFIG_HOME"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty())
            return folder;
    }
    return QDir::home().filePath(QStringLiteral(".config"));
}

struct ProfilePath
{
    QString path;
    bool inWindowsFolder = false;
};

std::optional<ProfilePath> resolve(const char *file)
{
    if (!file || !*file)
        return std::nullopt;
    const QString name = QFile::decodeName(file);
    if (name.contains(QLatin1Char('/')))
        return ProfilePath{name, false};
    return ProfilePath{QDir(windowsFolder()).filePath(name), true};
}

// The bytes of the file; none when there is no such file. Nothing when something is there that
// is no profile file to read: a folder, a device or pipe (which could block), a file without
// read permission.
std::optional<QByteArray> readProfileFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QByteArray();
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The lines of the file to read; nothing when there is none, or it cannot be read.
std::optional<Lines> readLines(const char *file)
{
    const auto where = resolve(file);
    if (!where || !QFileInfo::exists(where->path))
        return std::nullopt;
    const auto bytes = readProfileFile(where->path);
    if (!bytes)
        return std::nullopt;
    return splitLines(bytes->mid(byteOrderMarkOf(*bytes).size()));
}

bool saveProfileFile(const ProfilePath &where, const QByteArray &bytes)
{
    if (where.inWindowsFolder && !QDir().mkpath(QFileInfo(where.path).absolutePath()))
        return false;
    QSaveFile file(where.path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false; // the destructor throws the temporary file away
    return file.commit();
}

// A line break in a value such as "x\n[Other]" would start a new section when the file is read
// again.
bool holdsLineBreak(const char *text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

// Names, trimmed, that a header or an entry line can give back.
bool isWritableSection(const QByteArray &section)
{
    // The header "[a]b]" would read back as "a".
    return !section.isEmpty() && !section.contains(']');
}

bool isWritableKey(const QByteArray &key)
{
    // The key "a=b" would read back as key "a", and one starting with ";" as a comment.
    return !key.isEmpty() && !key.contains('=') && !key.startsWith(';') && !key.startsWith('[');
}

// A last line without a line end gets one before anything is put after it.
void endLineBefore(Lines &lines, qsizetype position, const QByteArray &lineEnd)
{
    if (position > 0 && lines[position - 1].end.isEmpty())
        lines[position - 1].end = lineEnd;
}

void setEntry(Lines &lines,
              const QByteArray &section,
              const QByteArray &key,
              const QByteArray &value)
{
    const QByteArray lineEnd = lineEndOf(lines);
    const auto span = firstSectionNamed(lines, foldedName(section));
    if (!span) {
        endLineBefore(lines, lines.size(), lineEnd);
        lines.append({'[' + section + ']', lineEnd});
        lines.append({key + '=' + value, lineEnd});
        return;
    }
    const QList<qsizetype> entries = entriesOf(lines, *span, foldedName(key));
    if (!entries.isEmpty()) {
        Line &line = lines[entries.first()];
        line.text = line.text.left(parseLine(line.text).valueStart) + value;
        return;
    }
    // After the section's last entry: blank lines and comments that end a section lead into the
    // next one and stay with it.
    qsizetype position = span->end;
    while (position > span->header + 1
           && parseLine(lines.at(position - 1).text).kind != LineKind::Entry)
        --position;
    endLineBefore(lines, position, lineEnd);
    lines.insert(position, {key + '=' + value, lineEnd});
}

// Gives whether anything was there to delete.
bool deleteEntry(Lines &lines, const QByteArray &section, const QByteArray &key)
{
    const auto span = firstSectionNamed(lines, foldedName(section));
    if (!span)
        return false;
    const QList<qsizetype> entries = entriesOf(lines, *span, foldedName(key));
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        lines.removeAt(*it);
    return !entries.isEmpty();
}

bool deleteSections(Lines &lines, const QByteArray &section)
{
    const QList<SectionSpan> spans = sectionsNamed(lines, foldedName(section));
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        lines.remove(it->header, it->end - it->header);
    return !spans.isEmpty();
}

} // namespace

// Must follow the same folder rule as resolve, or callers would be told of a different file from
// the one used.
QString profileFilePath(const QString &file)
{
    return file.contains(QLatin1Char('/')) ? file : QDir(windowsFolder()).filePath(file);
}

unsigned long GetPrivateProfileStringA(const char *section,
                                       const char *key,
                                       const char *defaultValue,
                                       char *buffer,
                                       unsigned long size,
                                       const char *file)
{
    if (!buffer || size == 0)
        return 0;
    // Whatever was asked for, a list too, the default stands in when it cannot be found.
    const std::optional<Lines> lines = readLines(file);
    if (!lines)
        return copyDefault(defaultValue, buffer, size);
    if (!section)
        return copyList(sectionNames(*lines), buffer, size);
    if (!key) {
        if (const auto names = keyNames(*lines, section))
            return copyList(*names, buffer, size);
    } else if (const auto value = lookUp(*lines, section, key)) {
        return copyString(*value, buffer, size);
    }
    return copyDefault(defaultValue, buffer, size);
}

bool WritePrivateProfileStringA(const char *section,
                                const char *key,
                                const char *value,
                                const char *file)
{
    const auto where = resolve(file);
    if (!where || !section)
        return false;
    if (holdsLineBreak(section) || (key && holdsLineBreak(key)) || (value && holdsLineBreak(value)))
        return false;
    const QByteArray sectionName = QByteArray(section).trimmed();
    const QByteArray keyName = key ? QByteArray(key).trimmed() : QByteArray();
    if (!isWritableSection(sectionName) || (key && !isWritableKey(keyName)))
        return false;

    const QFileInfo info(where->path);
    if (info.exists() && !info.isWritable())
        return false;
    const auto bytes = readProfileFile(where->path);
    if (!bytes)
        return false;
    const QByteArray byteOrderMark = byteOrderMarkOf(*bytes);
    Lines lines = splitLines(bytes->mid(byteOrderMark.size()));
    if (!key) {
        if (!deleteSections(lines, sectionName))
            return true;
    } else if (!value) {
        if (!deleteEntry(lines, sectionName, keyName))
            return true;
    } else {
        setEntry(lines, sectionName, keyName, value);
    }
    return saveProfileFile(*where, byteOrderMark + joinLines(lines));
}

} // namespace quelvar::platform
