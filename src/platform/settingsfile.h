#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

class QSettings;

// Private to the settings layer: one application's store file, opened for one call. It reads the
// file as QSettings does, and writes a change only when the write can keep everything the file
// holds: otherwise it raises Error naming the file and changes nothing, on disk or in Qt's copy.
namespace quelvar::platform {

class SettingsFile
{
public:
    // Raises Error naming the file when it exists but is not a regular file or cannot be read.
    explicit SettingsFile(const QString &application);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QString path() const;

    // The keys of a group as Qt stores them (escaped), with their values, in Qt's order.
    QList<std::pair<QString, QVariant>> group(const QString &qtGroup);

    // Nothing when the key is not there.
    std::optional<QVariant> value(const QString &qtKey) const;

    // Each raises Error, and writes nothing, when a rewrite of the file would drop or change one
    // of its lines (naming the first such line), when the file or its folder cannot be written,
    // or when the new file might not fit.
    void setValue(const QString &qtKey, const QString &value);
    void remove(const QString &qtKey);

    // When a file changed, by the measure Qt uses to decide whether to read it again.
    struct Stamp
    {
        qint64 size = -1; // -1: no file
        QDateTime modified;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

private:
    static constexpr int kReopenAttempts = 20;

    void open(const QString &path);
    QByteArray contentsAsParsed();
    void checkRewriteKeepsEveryLine();
    void checkWritable(qint64 growth);
    void commit(const QString &qtKey, const std::optional<QVariant> &before);

    std::unique_ptr<QSettings> m_settings;
    Stamp m_stamp; // taken before Qt opens the file: a change after it is checked next time
};

} // namespace quelvar::platform
