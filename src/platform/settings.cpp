#include "settings.h"

#include "error.h"
#include "settingsfile.h"

#include <QStandardPaths>

#include <algorithm>

namespace quelvar::platform {

namespace {

// QSettings takes "/" in a key as a group separator (and "\" too, on Windows), so a key holding
// one would land in a subgroup and vanish from its section. Both are percent-escaped, and "%" too
// so that the mapping stays reversible.
QString escapedName(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'%':
            result += QLatin1String("%25");
            break;
        case u'/':
            result += QLatin1String("%2F");
            break;
        case u'\\':
            result += QLatin1String("%5C");
            break;
        default:
            result += c;
        }
    }
    return result;
}

// The inverse of escapedName(); any other "%" (in a key written by hand) stays as it is.
QString unescapedName(const QString &name)
{
    if (!name.contains(u'%'))
        return name;
    QString result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QStringView code = QStringView(name).mid(i + 1, 2);
        QChar decoded;
        if (name.at(i) == u'%' && code.size() == 2) {
            if (code == u"25")
                decoded = u'%';
            else if (code.compare(u"2F", Qt::CaseInsensitive) == 0)
                decoded = u'/';
            else if (code.compare(u"5C", Qt::CaseInsensitive) == 0)
                decoded = u'\\';
        }
        if (decoded.isNull()) {
            result += name.at(i);
        } else {
            result += decoded;
            i += 2;
        }
    }
    return result;
}

QString qtKeyOf(const QString &section, const QString &key)
{
    return escapedName(section) + u'/' + escapedName(key);
}

// A value written by hand as "a, b" reads as a list; it comes back as text, not as nothing.
QString textOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return value.toStringList().join(QLatin1String(", "));
    default:
        return value.toString();
    }
}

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
    SettingsFile file(application);
    QList<SettingsRow> rows;
    for (const auto &[key, value] : file.group(escapedName(section)))
        rows.append({unescapedName(key), textOf(value)});
    if (rows.isEmpty())
        return std::nullopt;
    // Qt gives the keys sorted as stored; escaping can move a key, so sort by the key itself.
    const auto byKey = [](const SettingsRow &a, const SettingsRow &b) {
        return a.key < b.key;
    };
    if (!std::is_sorted(rows.cbegin(), rows.cend(), byKey))
        std::sort(rows.begin(), rows.end(), byKey);
    return rows;
}

void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value)
{
    checkApplication(application);
    checkName(section);
    checkName(key);
    SettingsFile(application).setValue(qtKeyOf(section, key), value);
}

void DeleteSetting(const QString &application, const QString &section, const QString &key)
{
    checkApplication(application);
    checkName(section);
    checkName(key);
    SettingsFile file(application);
    const QString qtKey = qtKeyOf(section, key);
    if (!file.value(qtKey))
        return; // nothing to remove, and no reason to rewrite the file
    file.remove(qtKey);
}

} // namespace quelvar::platform
