#include "settingsfile.h"

#include "error.h"
#include "inilines.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStorageInfo>

#include <sys/resource.h>

namespace quelvar::platform {

namespace {

[[noreturn]] void raiseFileError(const QString &reason, const QString &path)
{
    throw Error(PathFileAccessError,
                QStringLiteral("%1: %2 \"%3\"")
                    .arg(Error::standardDescription(PathFileAccessError), reason, path));
}

[[noreturn]] void raiseUnreadable(const QString &path)
{
    raiseFileError(
        QCoreApplication::translate("quelvar::platform", "cannot read the settings file"), path);
}

[[noreturn]] void raiseUnwritable(const QString &path)
{
    raiseFileError(
        QCoreApplication::translate("quelvar::platform", "cannot write the settings file"), path);
}

// Names the line, so that the user can mend the file by hand.
[[noreturn]] void raiseUnkept(const UnkeptLine &line, const QString &path)
{
    constexpr qsizetype shown = 80;
    const QString text
        = line.text.size() > shown ? line.text.left(shown) + QStringLiteral("...") : line.text;
    throw Error(PathFileAccessError,
                //: %1 is the platform's error text, %2 what is wrong with the line, %3 its number,
                //: %4 the file and %5 the line itself.
                QCoreApplication::translate("quelvar::platform",
                                            "%1: %2, and a save would not keep line %3 of the "
                                            "settings file \"%4\": %5")
                    .arg(Error::standardDescription(PathFileAccessError),
                         describe(line.reason),
                         QString::number(line.number),
                         path,
                         text));
}

SettingsFile::Stamp stampOf(const QString &path)
{
    const QFileInfo file(path);
    return {file.exists() ? file.size() : -1, file.lastModified()};
}

// What a rewrite of a file would lose, remembered until the file changes: a file that has not
// changed is read and scanned once, whatever its size.
struct CheckedFile
{
    SettingsFile::Stamp stamp;
    std::optional<UnkeptLine> firstUnkept;
    qsizetype settings = 0;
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

// A line Qt cannot parse is no reason to refuse a read: Qt gives every setting it could read,
// and only a rewrite would lose the rest, which the checks before a write refuse.
void checkReadable(const QSettings &settings)
{
    if (settings.status() == QSettings::AccessError)
        raiseUnreadable(settings.fileName());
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
        raiseFileError(QCoreApplication::translate("quelvar::platform",
                                                   "not enough room to write the settings file"),
                       path);
}

} // namespace

// Anything but a regular file is refused before Qt opens it: a directory cannot be read, and
// opening a FIFO would block forever.
SettingsFile::SettingsFile(const QString &application)
{
    const QString path = settingsFilePath(application);
    open(path);
    std::unique_ptr<QSettings> &kept = keptSettings();
    if (!kept || kept->fileName() != m_settings->fileName())
        kept = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

SettingsFile::~SettingsFile() = default;

// Qt reads a file that changed when a QSettings on it is made, so the stamp taken just before
// names the file Qt parsed.
void SettingsFile::open(const QString &path)
{
    m_stamp = stampOf(path);
    if (m_stamp.size >= 0 && !QFileInfo(path).isFile())
        raiseUnreadable(path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    checkReadable(*m_settings);
}

// The file's bytes as Qt parsed them. Another process may have replaced the file since: then it
// is opened again, so that Qt's keys and the lines looked at come from the same file. Should the
// file keep changing under the check, the last bytes read are taken.
QByteArray SettingsFile::contentsAsParsed()
{
    const QString path = this->path();
    QByteArray contents;
    for (int attempt = 0;; ++attempt) {
        QFile file(path);
        contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (stampOf(path) == m_stamp || attempt == kReopenAttempts)
            return contents;
        open(path);
    }
}

QString SettingsFile::path() const
{
    return m_settings->fileName();
}

QList<std::pair<QString, QVariant>> SettingsFile::group(const QString &qtGroup)
{
    m_settings->beginGroup(qtGroup);
    const QStringList keys = m_settings->childKeys();
    QList<std::pair<QString, QVariant>> entries;
    entries.reserve(keys.size());
    for (const QString &key : keys)
        entries.append({key, m_settings->value(key)});
    m_settings->endGroup();
    checkReadable(*m_settings);
    return entries;
}

std::optional<QVariant> SettingsFile::value(const QString &qtKey) const
{
    if (!m_settings->contains(qtKey))
        return std::nullopt;
    return m_settings->value(qtKey);
}

void SettingsFile::setValue(const QString &qtKey, const QString &value)
{
    checkRewriteKeepsEveryLine();
    // Escaped, a UTF-16 unit takes at most six bytes ("%UXXXX" in a key, "\xXXXX" in a value).
    checkWritable(6 * (qtKey.size() + value.size()) + 8);
    const std::optional<QVariant> before = this->value(qtKey);
    m_settings->setValue(qtKey, value);
    commit(qtKey, before);
}

void SettingsFile::remove(const QString &qtKey)
{
    checkRewriteKeepsEveryLine();
    checkWritable(0);
    const std::optional<QVariant> before = value(qtKey);
    m_settings->remove(qtKey);
    commit(qtKey, before);
}

// Qt rewrites the file whole from what it parsed, and reports a line it could not parse only to
// the QSettings whose access parsed it, so the file's own lines are looked at. A file of fewer keys
// than setting lines gives a key twice in spellings that differ only in their escapes.
void SettingsFile::checkRewriteKeepsEveryLine()
{
    const QString path = this->path();
    CheckedFile &checked = checkedFiles()[path];
    if (!(checked.stamp == stampOf(path)) || !(checked.stamp == m_stamp) || m_stamp.size < 0) {
        const IniLines lines = scanIniLines(contentsAsParsed());
        checked = {m_stamp, lines.firstUnkept, lines.settings};
    }
    if (checked.firstUnkept)
        raiseUnkept(*checked.firstUnkept, path);
    if (m_settings->allKeys().size() < checked.settings)
        raiseFileError(
            describe(UnkeptLine::GivenAgain)
                + QCoreApplication::translate("quelvar::platform", " in the settings file"),
            path);
    // Qt's own verdict, when this call's access is the one that parsed the file.
    if (m_settings->status() == QSettings::FormatError)
        raiseFileError(QCoreApplication::translate(
                           "quelvar::platform", "lines that are not settings in the settings file"),
                       path);
}

// A failed sync leaves the change pending in Qt's shared copy of the file, and the next QSettings
// on it, even one that only reads, would write it. So what can be checked is checked before the
// change: the file and its folder are writable, the lock file is not something QLockFile would
// wait on forever (a directory), and the new file fits.
void SettingsFile::checkWritable(qint64 growth)
{
    const QString path = this->path();
    if (!m_settings->isWritable() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        raiseUnwritable(path);
    const QFileInfo lock(path + QLatin1String(".lock"));
    if (lock.exists() && !lock.isFile())
        raiseUnwritable(path);
    checkRoom(path, growth);
}

// Writes the change made to `qtKey`. When the write fails, the change is taken back out of Qt's
// copy of the file and raised: a new key is forgotten; an old one gets its stored value back (Qt
// offers no way to drop that pending value, so the next write of the file writes it again).
void SettingsFile::commit(const QString &qtKey, const std::optional<QVariant> &before)
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return;
    if (before)
        m_settings->setValue(qtKey, *before);
    else
        m_settings->remove(qtKey);
    raiseUnwritable(path());
}

} // namespace quelvar::platform
