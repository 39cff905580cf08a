// A random settings file: no crash; a read gives the entries without raising (a regular file is
// never refused for what it holds), the same ones the document's lines give; an unchanged
// document gives back the file's bytes. A save never refuses either, is read back, changes one
// line (or adds its section) and no other entry; a delete is gone from the next read and changes
// no other entry; every caption listed can be deleted. A change that looks only at the lines
// holding its clues gives the bytes that a look at every line gives. Names come from the file
// itself as well, so that odd bytes meet the writer too.

#include "files/inidocument.h"
#include "files/linedocument.h"
#include "files/settings.h"
#include "files/settingsrules.h"
#include "platform/error.h"
#include "support/everylinerules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace quelvar::files;

namespace {

const QString kApplication = QStringLiteral("Fuzz");

// On a memory file system where there is one: every save is synced to disk.
QTemporaryDir *configFolder()
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/fuzz_settings-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/fuzz_settings-XXXXXX"));
    return &folder;
}

void writeStore(const QByteArray &bytes)
{
    QFile file(settingsFilePath(kApplication));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
}

QByteArray storeBytes()
{
    QFile file(settingsFilePath(kApplication));
    if (!file.open(QIODevice::ReadOnly))
        abort();
    return file.readAll();
}

QList<SettingsRow> rowsOf(const QString &section)
{
    return GetAllSettings(kApplication, section).value_or(QList<SettingsRow>());
}

QList<SettingsRow> without(QList<SettingsRow> rows, const QString &key)
{
    rows.removeIf([&](const SettingsRow &row) { return row.key == key; });
    return rows;
}

QList<QByteArrayView> linesOf(const LineDocument &document)
{
    QList<QByteArrayView> lines;
    for (qsizetype i = 0; i < document.lineCount(); ++i)
        lines.append(document.line(i));
    return lines;
}

// Whether the lines, walked by place and by number alike, cover the bytes after a byte order mark
// one after another, each text without a line break and each line end CRLF or LF, none only on
// the last line.
bool linesTileTheBytes(const QByteArray &bytes)
{
    const LineDocument document(bytes);
    QByteArray joined
        = bytes.startsWith(kByteOrderMark) ? kByteOrderMark.toByteArray() : QByteArray();
    qsizetype count = 0;
    for (auto line = document.firstLine(); line; line = document.lineAfter(*line), ++count) {
        const QByteArrayView text = document.text(*line);
        const QByteArrayView end
            = QByteArrayView(bytes).sliced(line->textEnd, line->end - line->textEnd);
        if (line->start != joined.size() || text.contains('\n') || document.line(count) != text)
            return false;
        if (end != "\r\n" && end != "\n" && !(end.isEmpty() && line->end == bytes.size()))
            return false;
        joined.append(text).append(end);
    }
    return count == document.lineCount() && joined == bytes && document.toBytes() == bytes;
}

// Whether after is before with one line replaced, one added, or a header and a line added:
// every other line a person wrote is kept as written.
bool changesOneEntry(const QByteArray &before, const QByteArray &after)
{
    const LineDocument old(before), now(after);
    const QList<QByteArrayView> a = linesOf(old), b = linesOf(now);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a.at(head) == b.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head
           && a.at(a.size() - 1 - tail) == b.at(b.size() - 1 - tail))
        ++tail;
    const qsizetype removed = a.size() - head - tail;
    const qsizetype added = b.size() - head - tail;
    return removed <= 1 && added <= 2 && added >= removed;
}

// Names to try: fixed ones, and those the file's own lines spell or almost spell.
QStringList namesFrom(const QByteArray &bytes, bool sections)
{
    constexpr qsizetype kMostNames = 4;
    QStringList names = sections ? QStringList{"Programs", "General"}
                                 : QStringList{"fuzz added", QString(QChar(0xFEFF))};
    const IniRules &rules = settingsRules();
    const LineDocument document(bytes);
    for (qsizetype i = 0; i < document.lineCount() && names.size() < kMostNames; ++i) {
        const IniLine line = rules.parse(document.line(i));
        if (line.kind != (sections ? IniLine::Section : IniLine::Entry))
            continue;
        names.append(QString::fromUtf8(line.name)); // lossy: almost the name
        if (const auto exact = sections ? settingsSectionName(line.name) : settingsKey(line.name))
            names.append(*exact);
    }
    names.removeIf([](const QString &name) { return name.isEmpty(); });
    names.removeDuplicates();
    return names;
}

// The section's settings as the document finds them, a name at a time, each by the first line
// of its name: what a read of the file gives, however it gets there.
QList<SettingsRow> documentRows(const QByteArray &bytes, const QString &section)
{
    const IniDocument document(LineDocument(bytes), settingsRules());
    const QByteArray name = section.toUtf8();
    QList<SettingsRow> rows;
    for (const QByteArray &key : document.keyNames(name).value_or(QByteArrayList())) {
        rows.append({settingsKey(key).value_or(QString()),
                     settingsValue(document.value(name, key).value_or(QByteArrayView()))
                         .value_or(QString())});
    }
    return rows;
}

// The document's bytes after a save and after a delete of key, and what it reads for it.
QByteArrayList changesBy(const IniRules &rules,
                         const QByteArray &bytes,
                         const QByteArray &section,
                         const QByteArray &key)
{
    IniDocument saving(LineDocument(bytes), rules);
    saving.setValue(section, key, "v");
    IniDocument removing(LineDocument(bytes), rules);
    const bool removed = removing.removeKey(section, key);
    const auto value = IniDocument(LineDocument(bytes), rules).value(section, key);
    return {saving.toBytes(),
            removing.toBytes(),
            removed ? "removed" : "kept",
            value ? "=" + value->toByteArray() : QByteArray()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()->path()));
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDir().mkpath(QFileInfo(settingsFilePath(kApplication)).absolutePath());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!linesTileTheBytes(bytes))
        abort();

    // Keys as the file's own lines spell them, escapes and all.
    QByteArrayList spellings;
    const LineDocument lines(bytes);
    for (qsizetype i = 0; i < lines.lineCount() && spellings.size() < 4; ++i) {
        const IniLine line = settingsRules().parse(lines.line(i));
        if (line.kind == IniLine::Entry)
            spellings.append(line.name.toByteArray());
    }
    for (const QString &section : namesFrom(bytes, true)) {
        if (!isSectionName(section))
            continue;
        static const quelvar::test::EveryLineRules everyLine;
        for (const QByteArray &spelled : std::as_const(spellings)) {
            if (changesBy(settingsRules(), bytes, section.toUtf8(), spelled)
                != changesBy(everyLine, bytes, section.toUtf8(), spelled))
                abort(); // the lines a change looks at by its clues missed one that counts
        }
        writeStore(bytes);
        if (rowsOf(section) != documentRows(bytes, section))
            abort(); // the read and the document's lines disagree
        for (const QString &key : namesFrom(bytes, false)) {
            const QByteArray name = section.toUtf8();
            const QByteArray spelled = settingsKeyText(key);
            if (changesBy(settingsRules(), bytes, name, spelled)
                != changesBy(everyLine, bytes, name, spelled))
                abort(); // the lines a change looks at by its clues missed one that counts
            writeStore(bytes);
            const auto rows = GetAllSettings(kApplication, section); // raising here is a fault
            if (rows && rows->isEmpty())
                abort(); // an empty section gives nothing, never an empty table
            const QList<SettingsRow> before = rows.value_or(QList<SettingsRow>());

            SaveSetting(kApplication, section, key, QStringLiteral("v")); // so is raising here
            const QByteArray saved = storeBytes();
            if (!changesOneEntry(bytes, saved))
                abort(); // a save rewrote a line it did not save
            const QList<SettingsRow> after = rowsOf(section);
            if (!after.contains(SettingsRow{key, QStringLiteral("v")}))
                abort(); // the saved entry is not read back
            if (without(after, key) != without(before, key))
                abort(); // a save changed another entry

            IniDocument removing(LineDocument(saved), settingsRules());
            const bool removes = removing.removeKey(name, spelled);
            if (DeleteSetting(kApplication, section, key) != removes
                || storeBytes() != removing.toBytes())
                abort(); // a delete wrote other bytes than the document's lines less its own
            if (rowsOf(section) != without(before, key))
                abort(); // a delete left its entry or took another
        }
        // Every caption listed can be deleted by the caption the list gives.
        writeStore(bytes);
        const QList<SettingsRow> listed = rowsOf(section);
        for (qsizetype i = 0; i < listed.size() && i < 4; ++i) {
            DeleteSetting(kApplication, section, listed.at(i).key);
            if (rowsOf(section) != listed.mid(i + 1))
                abort(); // a program nobody can delete
        }
    }
    return 0;
}
