/*
 * Keeps settings as sections of keys and values, in one INI file per application. Reading checks
 * the names, loads the file and hands its bytes to settingsSectionIn, which a caller that already
 * holds the bytes can use directly; GetAllSettings then turns the result into plain rows.
 * SaveSetting is ReplaceSetting with the same key given twice. Writing and deleting work inside
 * the callback of changeFile, on the bytes it passes in, so the new content does not rest on an
 * earlier look at the file. Names and values are checked before the disk is touched.
 */
#include "settings.h"

#include "filereading.h"
#include "filetransaction.h"
#include "folders.h"
#include "platform/error.h"
#include "settingsrules.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace quelvar::files {

namespace {

void checkName(const QString &name)
{
    if (name.isEmpty())
        throw platform::Error(platform::InvalidProcedureCall);
}

// The application's name becomes one folder of the path, so a slash, "." or ".." would lead
// somewhere other than a folder of its own.
void checkApplication(const QString &application)
{
    checkName(application);
    if (application.contains(u'/') || application == u"." || application == u"..")
        throw platform::Error(platform::InvalidProcedureCall);
}

void checkSection(const QString &section)
{
    if (!isSectionName(section))
        throw platform::Error(platform::InvalidProcedureCall,
                              QCoreApplication::translate(
                                  "quelvar::files", "A settings section cannot be named \"%1\"")
                                  .arg(section));
}

// A value stands in its line as it is, in UTF-8.
void checkValue(const QString &value)
{
    if (isValueText(value))
        return;
    // Only the message differs: a refused value without a line break is reported as holding a lone
    // surrogate.
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw platform::Error(platform::InvalidProcedureCall,
                              QCoreApplication::translate(
                                  "quelvar::files", "A setting cannot hold a line break: \"%1\"")
                                  .arg(value));
    throw platform::Error(platform::InvalidProcedureCall,
                          QCoreApplication::translate(
                              "quelvar::files", "A setting cannot hold a lone surrogate: \"%1\"")
                              .arg(value));
}

bool hasFile(const QString &path)
{
    return openToRead(path) != nullptr;
}

} // namespace

QString settingsHome()
{
    // Read from the environment on every call: XDG_CONFIG_HOME, else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString settingsFilePath(const QString &application)
{
    return settingsHome() + u'/' + application + QLatin1String("/settings.ini");
}

// An empty section name raises an error, but one that no header could carry is simply not found;
// ReplaceSetting refuses the latter with an error.
std::optional<SettingsSection> readSettingsSection(const QString &application,
                                                   const QString &section)
{
    checkApplication(application);
    checkName(section);
    if (!isSectionName(section))
        return std::nullopt; // no header names it
    std::optional<QByteArray> bytes = readFileBytes(settingsFilePath(application));
    if (!bytes)
        return std::nullopt;
    return settingsSectionIn(std::move(*bytes), section);
}

std::optional<SettingsSection> settingsSectionIn(QByteArray fileBytes, const QString &section)
{
    checkName(section);
    if (!isSectionName(section))
        return std::nullopt; // no header names it
    // A section with no rows gives nothing, so callers cannot tell a bare header from a missing
    // one.
    SettingsSection rows = readSection(std::move(fileBytes), section);
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

QList<SettingsRow> settingsRowsOf(const SettingsSection &section)
{
    QList<SettingsRow> settings;
    settings.reserve(section.size());
    for (qsizetype i = 0; i < section.size(); ++i)
        settings.append({section.key(i), section.value(i)});
    return settings;
}

std::optional<QList<SettingsRow>> GetAllSettings(const QString &application, const QString &section)
{
    const std::optional<SettingsSection> rows = readSettingsSection(application, section);
    if (!rows)
        return std::nullopt;
    return settingsRowsOf(*rows);
}

void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value)
{
    ReplaceSetting(application, section, key, key, value);
}

void ReplaceSetting(const QString &application,
                    const QString &section,
                    const QString &oldKey,
                    const QString &key,
                    const QString &value)
{
    // Every argument is checked before makeFoldersFor, so a refused call leaves no new folder
    // behind.
    checkApplication(application);
    checkSection(section);
    checkName(oldKey);
    checkName(key);
    checkValue(value);
    const QString path = settingsFilePath(application);
    makeFoldersFor(path);
    changeFile(path, [&](std::optional<QByteArray> current) {
        IniDocument document(LineDocument(std::move(current).value_or(QByteArray())),
                             settingsRules());
        // Both edits are made to one document and returned as one content, so a rename is not
        // split over two writes. The comparison is exact: from "Ab" to "ab" the removal runs too,
        // while equal names skip it and leave the entry for setValue to find.
        if (oldKey != key)
            document.removeKey(section.toUtf8(), settingsKeyText(oldKey));
        document.setValue(section.toUtf8(), settingsKeyText(key), value.toUtf8());
        return std::optional<QByteArray>(document.toBytes());
    });
}

bool DeleteSetting(const QString &application, const QString &section, const QString &key)
{
    checkApplication(application);
    checkName(section);
    checkName(key);
    if (!isSectionName(section))
        return false; // no header names it
    const QString path = settingsFilePath(application);
    if (!hasFile(path))
        return false; // nothing to remove, and no reason to make the folder
    // Stays true once set: when the callback runs again after a removal and finds no lines, it
    // returns early without clearing the flag, so the caller still hears of the removal.
    bool removed = false;
    changeFile(path, [&](std::optional<QByteArray> current) -> std::optional<FileContent> {
        if (!current)
            return std::nullopt; // removed meanwhile
        const IniDocument document(LineDocument(std::move(*current)), settingsRules());
        // A change asked again (see changeFile) finds the key it removed gone.
        const QList<LineDocument::Line> lines
            = document.keyLines(section.toUtf8(), settingsKeyText(key));
        if (lines.isEmpty())
            return std::nullopt; // nothing to remove, and no reason to rewrite the file
        removed = true;
        // The rest is written from the bytes read, none of them moved.
        QList<std::pair<qsizetype, qsizetype>> taken;
        taken.reserve(lines.size());
        // Each range ends where the next line starts, so the line break goes too: with LF ends,
        // taking the second of three lines "a=1", "b=2" and "c=3" gives the range 4 to 8, its end
        // not included.
        for (const LineDocument::Line &line : lines)
            taken.append({line.start, line.end});
        return FileContent(document.toBytes(), std::move(taken));
    });
    return removed;
}

} // namespace quelvar::files
