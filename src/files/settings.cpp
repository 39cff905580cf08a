#include "settings.h"

#include "filetransaction.h"
#include "firstreleaseform.h"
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

// The bytes of the application's own file: those it has, or, before it has one, the first
// release's file converted, inside the transaction that writes it, so that two first starts
// convert once.
QByteArray ownBytes(std::optional<QByteArray> current, const QString &application)
{
    if (current)
        return std::move(*current);
    return convertedFirstRelease(firstReleaseFilePath(application)).value_or(QByteArray());
}

bool hasFile(const QString &path)
{
    return openToRead(path) != nullptr;
}

// An application still on the first release's file gets its own, converted, before a read.
void convertFirstReleaseOnce(const QString &application)
{
    const QString path = settingsFilePath(application);
    if (hasFile(path) || !hasFile(firstReleaseFilePath(application)))
        return;
    changeFile(path, [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
        if (current)
            return std::nullopt; // another process converted it meanwhile
        return ownBytes(std::nullopt, application);
    });
}

} // namespace

QString settingsFilePath(const QString &application)
{
    // Read from the environment on every call: XDG_CONFIG_HOME, else ~/.config.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + u'/' + application + QLatin1String("/settings.ini");
}

QString firstReleaseFilePath(const QString &application)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + u'/' + application + u'/' + application + QLatin1String(".conf");
}

std::optional<SettingsSection> readSettingsSection(const QString &application,
                                                   const QString &section)
{
    checkApplication(application);
    checkName(section);
    if (!isSectionName(section))
        return std::nullopt; // no header names it
    convertFirstReleaseOnce(application);
    std::optional<QByteArray> bytes = readFileBytes(settingsFilePath(application));
    if (!bytes)
        return std::nullopt;
    SettingsSection rows = readSection(std::move(*bytes), section);
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

std::optional<QList<SettingsRow>> GetAllSettings(const QString &application, const QString &section)
{
    const std::optional<SettingsSection> rows = readSettingsSection(application, section);
    if (!rows)
        return std::nullopt;
    QList<SettingsRow> settings;
    settings.reserve(rows->size());
    for (qsizetype i = 0; i < rows->size(); ++i)
        settings.append({rows->key(i), rows->value(i)});
    return settings;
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
    changeFile(path, [&](std::optional<QByteArray> current) {
        IniDocument document(LineDocument(ownBytes(std::move(current), application)),
                             settingsRules());
        document.setValue(section.toUtf8(), settingsKeyText(key), value.toUtf8());
        return std::optional<QByteArray>(document.toBytes());
    });
}

void ReplaceSetting(const QString &application,
                    const QString &section,
                    const QString &oldKey,
                    const QString &key,
                    const QString &value)
{
    checkApplication(application);
    checkSection(section);
    checkName(oldKey);
    checkName(key);
    checkValue(value);
    const QString path = settingsFilePath(application);
    makeFoldersFor(path);
    changeFile(path, [&](std::optional<QByteArray> current) {
        IniDocument document(LineDocument(ownBytes(std::move(current), application)),
                             settingsRules());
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
    if (!hasFile(path) && !hasFile(firstReleaseFilePath(application)))
        return false; // nothing to remove, and no reason to make the folder
    bool removed = false;
    changeFile(path, [&](std::optional<QByteArray> current) -> std::optional<QByteArray> {
        const bool hadFile = current.has_value();
        IniDocument document(LineDocument(ownBytes(std::move(current), application)),
                             settingsRules());
        removed = document.removeKey(section.toUtf8(), settingsKeyText(key));
        if (!removed && hadFile)
            return std::nullopt; // nothing to remove, and no reason to rewrite the file
        return document.toBytes();
    });
    return removed;
}

} // namespace quelvar::files
