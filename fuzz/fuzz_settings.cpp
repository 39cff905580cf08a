// A random settings file: no crash; a read gives the entries (a regular file is never refused for
// what it holds); a save either raises a clear error and leaves the file as it was, or keeps every
// entry read before.

#include "platform/error.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace quelvar::platform;

namespace {
QTemporaryDir *configFolder()
{
    static QTemporaryDir folder;
    return &folder;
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
    const QString application = QStringLiteral("Fuzz");
    const QString path = settingsFilePath(application);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    const QByteArray before(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &section : {QStringLiteral("Programs"), QStringLiteral("General")}) {
        const auto rows = GetAllSettings(application, section); // raising here is a fault
        if (rows && rows->isEmpty())
            abort(); // an empty section gives nothing, never an empty table
        try {
            SaveSetting(application, section, QStringLiteral("fuzz added"), QStringLiteral("v"));
        } catch (const Error &error) {
            if (error.description().isEmpty())
                abort();
            QFile written(path);
            if (!written.open(QIODevice::ReadOnly) || written.readAll() != before)
                abort(); // a refused save wrote the file
            continue;
        }
        const auto after = GetAllSettings(application, section);
        for (const SettingsRow &row : rows.value_or(QList<SettingsRow>())) {
            if (row.key != QStringLiteral("fuzz added") && !(after && after->contains(row)))
                abort(); // a save lost an entry
        }
        break; // the file is the store's own now
    }
    return 0;
}
