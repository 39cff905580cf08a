// Differential: random captions and commands saved through QSettings as the first release saved
// them, with random lines a person added after them, are converted into the store's own file and
// must read back there exactly as QSettings reads them, but for what the own form cannot hold (a
// command with a line break or a lone surrogate), which is left out; and the old file stays as
// it was.

#include "files/firstreleaseform.h"
#include "files/settings.h"
#include "files/settingsrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

using namespace quelvar::files;

namespace {

const QString kApplication = QStringLiteral("Fuzz");

QTemporaryDir *scratch()
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/fuzz_firstrelease-XXXXXX")
                                    : QDir::tempPath()
                                          + QStringLiteral("/fuzz_firstrelease-XXXXXX"));
    return &folder;
}

// The first release's escape before QSettings': "/" would be a group separator.
QString firstReleaseEscaped(QString name)
{
    return name.replace(u'%', QLatin1String("%25"))
        .replace(u'/', QLatin1String("%2F"))
        .replace(u'\\', QLatin1String("%5C"));
}

// Text of any UTF-16 units, lone surrogates and control characters among them, mostly drawn from
// the characters that QSettings escapes or reads as syntax.
QString randomText(FuzzedDataProvider &data)
{
    static constexpr char16_t kTricky[] = {
        u' ', u'\t', u'\n', u'\r', u'"', u'\\', u'/',   u'%',   u'@',   u'=',   u';',   u',',  u'#',
        u'[', u']',  u'&',  u'\0', 0x7f, 0xfc,  0x65e5, 0xfeff, 0xd83d, 0xde80, 0xd800, 0xdc00};
    QString text;
    const size_t length = data.ConsumeIntegralInRange<size_t>(0, 24);
    for (size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
        const uint8_t kind = data.ConsumeIntegral<uint8_t>();
        if (kind < 96)
            text += QChar(char16_t(u'a' + kind % 26));
        else if (kind < 224)
            text += QChar(kTricky[kind % std::size(kTricky)]);
        else
            text += QChar(data.ConsumeIntegral<char16_t>());
    }
    return text;
}

// Fresh names each time: QSettings keeps what it wrote or read of a path for the whole process.
QString freshPath(const QString &what)
{
    static int count = 0;
    return scratch()->filePath(QStringLiteral("%1-%2.conf").arg(what).arg(++count));
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        abort();
    return file.readAll();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
}

// The first of each key counts, as in the own form.
QList<SettingsRow> firstOfEachKey(const QList<SettingsRow> &rows)
{
    QList<SettingsRow> result;
    QStringList seen;
    for (const SettingsRow &row : rows) {
        if (!row.key.isEmpty() && !seen.contains(row.key) && isValueText(row.value)) {
            seen.append(row.key);
            result.append(row);
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch()->filePath(QStringLiteral("config"))));
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    FuzzedDataProvider data(input, size);
    const QString written = freshPath(QStringLiteral("written"));
    {
        QSettings settings(written, QSettings::IniFormat);
        const QStringList sections = {QStringLiteral("Programs"), randomText(data)};
        const int count = data.ConsumeIntegralInRange<int>(0, 12);
        for (int i = 0; i < count; ++i) {
            const QString section = sections.at(data.ConsumeBool() ? 0 : 1);
            const QString caption = randomText(data);
            const QString command = randomText(data);
            if (!section.isEmpty() && !caption.isEmpty())
                settings.setValue(
                    firstReleaseEscaped(section) + u'/' + firstReleaseEscaped(caption), command);
        }
    }
    QByteArray file = QFile::exists(written) ? bytesOf(written) : QByteArray();
    QFile::remove(written);
    file += '\n' + QByteArray::fromStdString(data.ConsumeRemainingBytesAsString());

    const QString oldPath = firstReleaseFilePath(kApplication);
    QDir().mkpath(QFileInfo(oldPath).absolutePath());
    QFile::remove(settingsFilePath(kApplication));
    write(oldPath, file);

    const auto read = readFirstRelease(oldPath); // as the first release read it, by QSettings
    if (!read)
        abort();
    convertFirstRelease(kApplication); // as the list's opener does
    for (const FirstReleaseSection &section : *read) {
        if (section.name.isEmpty())
            continue;
        const QList<SettingsRow> converted
            = GetAllSettings(kApplication, section.name).value_or(QList<SettingsRow>());
        const QList<SettingsRow> expected
            = isSectionName(section.name) ? firstOfEachKey(section.rows) : QList<SettingsRow>();
        if (converted != expected)
            abort(); // the converted list reads otherwise than QSettings read it
    }
    if (bytesOf(oldPath) != file)
        abort(); // the first release's file changed
    return 0;
}
