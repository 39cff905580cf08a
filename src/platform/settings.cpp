#include "settings.h"

#include "error.h"
#include "filetransaction.h"
#include "firstreleaseform.h"
#include "settingsrules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace quelvar::platform {

namespace {

void checkName(const QString &name)
{
    if (name.isEmpty())
        throw Error(InvalidProcedureCall);
}

void checkApplication(const QString &application)
{
    checkName(application);
    if (application.contains(u'/') || application == u"." || application == u"..")
        throw Error(InvalidProcedureCall);
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A section's name stands in its header as it is, so it cannot hold what ends the header or the
// line, nor blanks at its ends, which a header loses.
void checkSection(const QString &section)
{
    checkName(section);
    if (section.contains(u']') || holdsLineBreak(section) || section.trimmed() != section)
        throw Error(InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::platform",
                                                "A settings section cannot be named \"%1\"")
                        .arg(section));
}

// A value stands in its line as it is.
void checkValue(const QString &value)
{
    if (holdsLineBreak(value))
        throw Error(InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::platform",
                                                "A setting cannot hold a line break: \"%1\"")
                        .arg(value));
}

// Which lines of a file belong to the section asked for: those of its first header of that name.
class SectionTracker
{
public:
    explicit SectionTracker(QString section)
        : m_section(std::move(section))
    {}
    void header(const QString &name)
    {
        if (m_where == Inside)
            m_where = After;
        else if (m_where == Before && name == m_section)
            m_where = Inside;
    }
    bool inside() const { return m_where == Inside; }

private:
    enum { Before, Inside, After } m_where = Before;
    QString m_section;
};

QList<SettingsRow> readOwnForm(QFile &file, const QString &section, FirstReleaseFormCheck &check)
{
    const IniRules &rules = settingsRules();
    SectionTracker tracker(section);
    QList<SettingsRow> rows;
    forEachLineOf(file, [&](QByteArrayView line) {
        check.look(line);
        const IniLine parsed = rules.parse(line);
        if (parsed.kind == IniLine::Section)
            tracker.header(QString::fromUtf8(parsed.name));
        else if (parsed.kind == IniLine::Entry && tracker.inside())
            rows.append(
                {settingsKey(parsed.name), QString::fromUtf8(line.sliced(parsed.valueStart))});
    });
    return rows;
}

QList<SettingsRow> readFirstReleaseForm(QFile &file, const QString &section)
{
    SectionTracker tracker(section);
    QList<SettingsRow> rows;
    forEachLineOf(file, [&](QByteArrayView text) {
        const std::optional<FirstReleaseLine> line = parseFirstReleaseLine(text);
        if (!line) // every line is one, or the file would not be read so; this is the same file
            return;
        if (line->kind == FirstReleaseLine::Section)
            tracker.header(line->name);
        else if (line->kind == FirstReleaseLine::Entry && tracker.inside())
            rows.append({line->name, line->value});
    });
    return rows;
}

// Whether two of the keys may be the same: their hashes, sorted, tell cheaply, so that a list of
// a million programs needs no set of its keys.
bool mayHoldAKeyTwice(const QList<SettingsRow> &rows)
{
    std::vector<size_t> hashes;
    hashes.reserve(size_t(rows.size()));
    for (const SettingsRow &row : rows)
        hashes.push_back(qHash(row.key));
    std::sort(hashes.begin(), hashes.end());
    return std::adjacent_find(hashes.cbegin(), hashes.cend()) != hashes.cend();
}

// The first of two rows of the same key counts.
void removeLaterDuplicates(QList<SettingsRow> &rows)
{
    if (!mayHoldAKeyTwice(rows))
        return;
    QSet<QStringView> seen; // views of the keys kept, whose text stays where it is
    rows.removeIf([&seen](const SettingsRow &row) {
        if (seen.contains(row.key))
            return true;
        seen.insert(row.key);
        return false;
    });
}

// The file's lines in the store's own form: a file still in the first release's form is
// converted.
IniDocument ownDocument(const std::optional<QByteArray> &bytes)
{
    LineDocument lines(bytes.value_or(QByteArray()));
    if (isInFirstReleaseForm(lines))
        convertFromFirstReleaseForm(lines);
    return IniDocument(std::move(lines), settingsRules());
}

QByteArray ownFormBytes(IniDocument &document)
{
    keepInOwnForm(document.lines());
    return document.toBytes();
}

} // namespace

QString settingsFilePath(const QString &application)
{
    // Read from the environment on every call: XDG_CONFIG_HOME, else ~/.config.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + u'/' + application + u'/' + application + QLatin1String(".conf");
}

std::optional<QList<SettingsRow>> GetAllSettings(const QString &application, const QString &section)
{
    checkApplication(application);
    checkName(section);
    const std::unique_ptr<QFile> file = openToRead(settingsFilePath(application));
    if (!file)
        return std::nullopt;
    FirstReleaseFormCheck check;
    QList<SettingsRow> rows = readOwnForm(*file, section, check);
    if (check.holds()) {
        rows = {};
        if (!file->seek(0))
            raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot read"),
                           file->fileName(),
                           file->errorString());
        rows = readFirstReleaseForm(*file, section);
    }
    removeLaterDuplicates(rows);
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value)
{
    checkApplication(application);
    checkSection(section);
    checkName(key);
    checkValue(value);
    const QString path = settingsFilePath(application);
    makeFoldersFor(path);
    changeFile(path, [&](const std::optional<QByteArray> &bytes) {
        IniDocument document = ownDocument(bytes);
        document.setValue(section.toUtf8(), settingsKeyText(key), value.toUtf8());
        return std::optional<QByteArray>(ownFormBytes(document));
    });
}

bool DeleteSetting(const QString &application, const QString &section, const QString &key)
{
    checkApplication(application);
    checkName(section);
    checkName(key);
    const QString path = settingsFilePath(application);
    if (!openToRead(path))
        return false; // nothing to remove, and no reason to make the folder
    bool removed = false;
    changeFile(path, [&](const std::optional<QByteArray> &bytes) -> std::optional<QByteArray> {
        IniDocument document = ownDocument(bytes);
        removed = document.removeKey(section.toUtf8(), settingsKeyText(key));
        if (!removed)
            return std::nullopt; // nothing to remove, and no reason to rewrite the file
        return ownFormBytes(document);
    });
    return removed;
}

} // namespace quelvar::platform
