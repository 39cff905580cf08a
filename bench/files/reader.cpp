// bench-files-reader [--floor | --decode-floor]: reads the program list once through the settings
// layer (with --floor: as the floor does, keeping views; with --decode-floor: as the old floor
// does, decoding every text), in a process of its own, and prints how many programs it read and
// its peak resident memory in bytes.

#include "floors.h"

#include "files/settings.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString app = QStringLiteral("Quelvar");
    qsizetype read = 0;
    const QString path = quelvar::files::settingsFilePath(app);
    if (application.arguments().contains(QStringLiteral("--floor"))) {
        read = quelvar::bench::readKeepingViews(path);
    } else if (application.arguments().contains(QStringLiteral("--decode-floor"))) {
        read = quelvar::bench::readAndDecode(path).size();
    } else {
        const auto rows = quelvar::files::GetAllSettings(app, QStringLiteral("Programs"));
        read = rows ? rows->size() : 0;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 peak = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    std::printf("%lld %lld\n", static_cast<long long>(read), static_cast<long long>(peak));
    return 0;
}
