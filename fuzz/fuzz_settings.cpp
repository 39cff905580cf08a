// A random settings file: no crash; a read gives the entries without raising (a regular file is
// never refused for what it holds); an unchanged document gives back the file's bytes; a save
// never refuses either, and keeps every entry read before.

#include "platform/error.h"
#include "platform/linedocument.h"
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

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    file.write(bytes);
    file.close();
    if (LineDocument(bytes).toBytes() != bytes)
        abort();

    const QString added = QStringLiteral("fuzz added");
    for (const QString &section : {QStringLiteral("Programs"), QStringLiteral("General")}) {
        const auto rows = GetAllSettings(application, section); // raising here is a fault
        if (rows && rows->isEmpty())
            abort(); // an empty section gives nothing, never an empty table
        SaveSetting(application, section, added, QStringLiteral("v")); // so is raising here
        const auto after = GetAllSettings(application, section);
        if (!after || !after->contains(SettingsRow{added, QStringLiteral("v")}))
            abort();
        for (const SettingsRow &row : rows.value_or(QList<SettingsRow>())) {
            // A first release's command with a line break, which the file's own form cannot
            // hold, keeps its line as written, and reads as written from then on.
            if (row.key != added && !holdsLineBreak(row.value) && !after->contains(row))
                abort(); // a save lost an entry
        }
    }
    return 0;
}
