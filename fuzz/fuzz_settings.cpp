// Reading a random settings file: no crash; either entries or a clear error.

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

    for (const QString &section : {QStringLiteral("Programs"), QStringLiteral("General")}) {
        try {
            if (const auto rows = GetAllSettings(application, section)) {
                if (rows->isEmpty())
                    abort(); // an empty section gives nothing, never an empty table
            }
        } catch (const Error &error) {
            if (error.description().isEmpty())
                abort();
        }
    }
    return 0;
}
