#include "settings.h"

#include "error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/resource.h>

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

[[noreturn]] void raiseFileError(const QString &reason, const QString &path)
{
    throw Error(PathFileAccessError,
                QStringLiteral("%1: %2 \"%3\"")
                    .arg(Error::standardDescription(PathFileAccessError), reason, path));
}

[[noreturn]] void raiseUnreadable(const QString &path)
{
    raiseFileError(QStringLiteral("cannot read the settings file"), path);
}

[[noreturn]] void raiseMalformed(const QString &path)
{
    raiseFileError(QStringLiteral("lines that are not settings in the settings file"), path);
}

[[noreturn]] void raiseCutOff(const QString &path)
{
    raiseFileError(QStringLiteral("the settings file ends in the middle of a line"), path);
}

[[noreturn]] void raiseUnwritable(const QString &path)
{
    raiseFileError(QStringLiteral("cannot write the settings file"), path);
}

// When a file changed, by the measure Qt uses to decide whether to read it again.
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp stampOf(const QString &path)
{
    const QFileInfo file(path);
    return {file.exists() ? file.size() : -1, file.lastModified()};
}

// Qt parses a file once and shares the parsed copy among all QSettings on it; a line it cannot
// parse is reported only to the object whose access parsed it, and a save would drop that line.
// So the outcome of parsing a file whole is remembered until the file changes.
struct CheckedFile
{
    FileStamp stamp;
    bool malformed = false;
};

QHash<QString, CheckedFile> &checkedFiles()
{
    static QHash<QString, CheckedFile> files;
    return files;
}

// Qt keeps a parsed copy while a QSettings on the file lives, and afterwards only for a small file
// (its cache takes files of up to about 360 keys): a larger one would be read and parsed again on
// every call, and a read would cost more per key the more keys there are. So a QSettings is kept
// on the file last used, and a file that has not changed is parsed once, whatever its size.
std::unique_ptr<QSettings> &keptSettings()
{
    static std::unique_ptr<QSettings> kept;
    static const bool releasedWithTheApplication = [] {
        qAddPostRoutine([] { keptSettings().reset(); });
        return true;
    }();
    Q_UNUSED(releasedWithTheApplication);
    return kept;
}

void checkStatus(const QSettings &settings)
{
    const QString path = settings.fileName();
    switch (settings.status()) {
    case QSettings::NoError:
        return;
    case QSettings::FormatError:
        checkedFiles().insert(path, {stampOf(path), true});
        raiseMalformed(path);
    case QSettings::AccessError:
        raiseUnreadable(path);
    }
}

// Every line Qt writes ends in a line end. A file that does not was cut off (a copy that stopped
// short, a disk that filled up under another writer): Qt would read its last line as a shorter
// value, or as a key without one, and the next save would make that permanent. A file cut at a
// line end is a shorter store, and cannot be told from one.
// The size is that of the file opened: a concurrent writer may have replaced the one looked at.
bool endsInTheMiddleOfALine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || !file.seek(file.size() - 1))
        return false; // nothing to read, or for Qt to find unreadable
    char last = 0;
    return file.read(&last, 1) == 1 && last != '\n';
}

// The store file, read whole: a line Qt cannot parse anywhere in it stops reads and writes alike.
// Anything but a regular file is refused before Qt opens it: a directory cannot be read, and
// opening a FIFO would block forever.
std::unique_ptr<QSettings> openStore(const QString &application)
{
    const QString path = settingsFilePath(application);
    const FileStamp stamp = stampOf(path); // taken first: a change after it is checked next time
    if (stamp.size >= 0 && !QFileInfo(path).isFile())
        raiseUnreadable(path);
    if (stamp.size > 0 && endsInTheMiddleOfALine(path))
        raiseCutOff(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    checkStatus(*settings);
    std::unique_ptr<QSettings> &kept = keptSettings();
    if (!kept || kept->fileName() != settings->fileName())
        kept = std::make_unique<QSettings>(path, QSettings::IniFormat);

    const auto checked = checkedFiles().constFind(settings->fileName());
    if (checked != checkedFiles().cend() && checked->stamp == stamp) {
        if (checked->malformed)
            raiseMalformed(settings->fileName());
        return settings;
    }
    settings->allKeys(); // Qt parses a section when it is first asked for
    checkStatus(*settings);
    checkedFiles().insert(settings->fileName(), {stamp, false});
    return settings;
}

// Qt 6.4's QSaveFile commits a file whose last write came up short (a full disk, the file size
// limit): QSettings reports success and the store is cut off. So a save that might not fit is
// refused before anything is written. `growth` bounds what the change adds to the file.
void checkRoom(const QString &path, qint64 growth)
{
    const QFileInfo file(path);
    const qint64 needed = file.size() + growth + 4096; // the new file is written beside the old one
    const QStorageInfo storage(file.absolutePath());
    rlimit limit{};
    const bool overFileSizeLimit = getrlimit(RLIMIT_FSIZE, &limit) == 0
                                   && limit.rlim_cur != RLIM_INFINITY
                                   && rlim_t(needed) > limit.rlim_cur;
    if (overFileSizeLimit || (storage.isValid() && storage.bytesAvailable() < needed))
        raiseFileError(QStringLiteral("not enough room to write the settings file"), path);
}

// A failed sync leaves the change pending in Qt's shared copy of the file, and the next QSettings
// on it, even one that only reads, would write it. So what can be checked is checked before the
// change: the file and its folder are writable, the lock file is not something QLockFile would
// wait on forever (a directory), and the new file fits.
void checkWritable(QSettings &settings, qint64 growth)
{
    const QString path = settings.fileName();
    if (!settings.isWritable() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        raiseUnwritable(path);
    const QFileInfo lock(path + QLatin1String(".lock"));
    if (lock.exists() && !lock.isFile())
        raiseUnwritable(path);
    checkRoom(path, growth);
}

std::optional<QVariant> storedValue(const QSettings &settings, const QString &qtKey)
{
    if (!settings.contains(qtKey))
        return std::nullopt;
    return settings.value(qtKey);
}

// Writes the change made to `qtKey`. When the write fails, the change is taken back out of Qt's
// copy of the file and raised: a new key is forgotten; an old one gets its stored value back (Qt
// offers no way to drop that pending value, so the next write of the file writes it again).
void commit(QSettings &settings, const QString &qtKey, const std::optional<QVariant> &before)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return;
    if (before)
        settings.setValue(qtKey, *before);
    else
        settings.remove(qtKey);
    raiseUnwritable(settings.fileName());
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
    const auto settings = openStore(application);
    settings->beginGroup(escapedName(section));
    const QStringList keys = settings->childKeys();
    QList<SettingsRow> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys)
        rows.append({unescapedName(key), textOf(settings->value(key))});
    checkStatus(*settings);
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
    const auto settings = openStore(application);
    const QString qtKey = qtKeyOf(section, key);
    // Escaped, a UTF-16 unit takes at most six bytes ("%UXXXX" in a key, "\xXXXX" in a value).
    checkWritable(*settings, 6 * (qtKey.size() + value.size()) + 8);
    const std::optional<QVariant> before = storedValue(*settings, qtKey);
    settings->setValue(qtKey, value);
    commit(*settings, qtKey, before);
}

void DeleteSetting(const QString &application, const QString &section, const QString &key)
{
    checkApplication(application);
    checkName(section);
    checkName(key);
    const auto settings = openStore(application);
    const QString qtKey = qtKeyOf(section, key);
    const std::optional<QVariant> before = storedValue(*settings, qtKey);
    if (!before)
        return; // nothing to remove, and no reason to rewrite the file
    checkWritable(*settings, 0);
    settings->remove(qtKey);
    commit(*settings, qtKey, before);
}

} // namespace quelvar::platform
