#include "firstreleaseform.h"

#include "fileerror.h"
#include "filereading.h"
#include "filetransaction.h"
#include "platform/error.h"
#include "platform/options.h"
#include "settingsrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quelvar::files {

namespace {

// The first release's own escape in keys and group names, which it put there before QSettings
// escaped them again: "%25", "%2F" and "%5C" for "%", "/" and "\" (QSettings takes "/" for a group
// separator).
QString escapedName(const QString &name)
{
    QString escaped = name;
    return escaped.replace(u'%', QLatin1String("%25"))
        .replace(u'/', QLatin1String("%2F"))
        .replace(u'\\', QLatin1String("%5C"));
}

// Its inverse, as the first release read keys: any other "%" stays as it is.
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

// The first release's reading of a value: a list ("a, b" written by hand) as its items joined.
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

// A copy of the bytes for QSettings to read, in memory: a file that is gone with the process,
// however it ends, so that no copy of a user's list is ever left in a folder.
class MemoryCopy
{
public:
    MemoryCopy(const QString &path, const QByteArray &bytes)
    {
        const auto fail = [&path](int error) {
            raiseFileError(QCoreApplication::translate("quelvar::files", "cannot read"),
                           path,
                           QCoreApplication::translate("quelvar::files",
                                                       "its copy in memory cannot be written: %1")
                               .arg(systemReason(error)));
        };
        m_fd = ::memfd_create("quelvar-1.0.0.conf", MFD_CLOEXEC);
        if (m_fd < 0)
            fail(errno);
        if (!writeAll(m_fd, bytes))
            fail(errno);
        // QSettings keeps what it parsed of a path for the whole process, and trusts it while the
        // file's size and time look the same: each copy gets a time of its own, as its name.
        static std::atomic<long> copies = 0;
        const timespec times[2] = {{0, UTIME_OMIT}, {++copies, 0}};
        if (::futimens(m_fd, times) != 0)
            fail(errno);
    }
    ~MemoryCopy() { ::close(m_fd); }
    MemoryCopy(const MemoryCopy &) = delete;
    MemoryCopy &operator=(const MemoryCopy &) = delete;

    QString fileName() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd = -1;
};

// Why a setting cannot stand in the store's own file as it was read; nothing when it can.
QString whyNotKept(const SettingsRow &row)
{
    if (row.key.isEmpty())
        return QStringLiteral("a setting without a name");
    if (!isValueText(row.value))
        return QStringLiteral("%1, whose command holds a line break or a lone surrogate")
            .arg(QString::fromUtf8(settingsKeyText(row.key)));
    return {};
}

} // namespace

std::optional<QList<FirstReleaseSection>> readFirstRelease(const QString &path)
{
    const std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    const MemoryCopy copy(path, *bytes);
    // The bytes were read and copied: QSettings reads whatever they are, as the first release did.
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    QList<FirstReleaseSection> sections;
    for (const QString &group : settings.childGroups()) {
        // The first release read a section from the group of its escaped name only.
        FirstReleaseSection section{unescapedName(group), {}};
        if (escapedName(section.name) != group)
            continue;
        settings.beginGroup(group);
        for (const QString &key : settings.childKeys())
            section.rows.append({unescapedName(key), textOf(settings.value(key))});
        settings.endGroup();
        // Its keys came sorted as QSettings stores them, and the first release sorted them by
        // their unescaped text.
        std::stable_sort(section.rows.begin(),
                         section.rows.end(),
                         [](const SettingsRow &a, const SettingsRow &b) { return a.key < b.key; });
        sections.append(section);
    }
    return sections;
}

std::optional<QByteArray> convertedFirstRelease(const QString &path)
{
    const std::optional<QList<FirstReleaseSection>> sections = readFirstRelease(path);
    if (!sections)
        return std::nullopt;
    const QString name = QFileInfo(path).fileName();
    QByteArray file
        = QStringLiteral("; Converted from %1 (Quelvar 1.0.0), which stays as it was.\n")
              .arg(name)
              .toUtf8();
    for (const FirstReleaseSection &section : *sections) {
        if (!isSectionName(section.name)) {
            file += QStringLiteral("; Not converted from %1: the section %2, which no header can "
                                   "name\n")
                        .arg(name, QString::fromUtf8(settingsKeyText(section.name)))
                        .toUtf8();
            continue;
        }
        file += '\n' + ('[' + section.name.toUtf8() + "]\n");
        for (const SettingsRow &row : section.rows) {
            const QString why = whyNotKept(row);
            if (why.isEmpty())
                file += settingsKeyText(row.key) + '=' + row.value.toUtf8() + '\n';
            else
                file += QStringLiteral("; Not converted from %1: %2\n").arg(name, why).toUtf8();
        }
    }
    return file;
}

QString firstReleaseFilePath(const QString &application)
{
    return QFileInfo(settingsFilePath(application)).path() + u'/' + application
           + QLatin1String(".conf");
}

namespace {

bool hasFile(const QString &path)
{
    return openToRead(path) != nullptr;
}

bool isOnFirstRelease(const QString &application)
{
    return !hasFile(settingsFilePath(application)) && hasFile(firstReleaseFilePath(application));
}

// Writes the converted file, and keeps its bytes in *converted once they are made.
void writeConverted(const QString &application, std::optional<QByteArray> &converted)
{
    changeFile(settingsFilePath(application),
               [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
                   if (current)
                       return std::nullopt; // another process converted it meanwhile
                   converted = convertedFirstRelease(firstReleaseFilePath(application));
                   return converted;
               });
}

} // namespace

void convertFirstRelease(const QString &application)
{
    std::optional<QByteArray> converted;
    if (isOnFirstRelease(application))
        writeConverted(application, converted);
}

std::optional<QByteArray> convertFirstReleaseToRead(const QString &application)
{
    if (!isOnFirstRelease(application))
        return std::nullopt;
    std::optional<QByteArray> converted;
    try {
        writeConverted(application, converted);
        return std::nullopt;
    } catch (const platform::Error &error) {
        if (!converted) // it failed before the conversion: the reading may fail the same way
            converted = convertedFirstRelease(firstReleaseFilePath(application));
        static bool told = false;
        if (!std::exchange(told, true))
            platform::printError(QCoreApplication::translate("quelvar::files",
                                                             "\"%1\" was read, but could not be "
                                                             "converted: %2")
                                     .arg(firstReleaseFilePath(application), error.description()));
        return converted.value_or(QByteArray());
    }
}

} // namespace quelvar::files
