// quelvar-settings-saver APPLICATION SECTION PREFIX COUNT [VALUE_BYTES]: saves the keys
// PREFIX0000, PREFIX0001, ... one save at a time. It prints "begin N" as save N starts and
// "done N MICROSECONDS" once it has returned, so that a test knows which saves were complete when
// it killed the process, and how long a save takes on this machine now.

#include "files/firstreleaseform.h"
#include "files/settings.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const QString &application = args.at(1);
    const QString &section = args.at(2);
    const QString &prefix = args.at(3);
    const int count = args.at(4).toInt();
    const QString value = QString(args.value(5, QStringLiteral("16")).toInt(), u'v');
    try {
        QElapsedTimer timer;
        for (int i = 0; i < count; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            std::printf("begin %d\n", i);
            std::fflush(stdout);
            timer.start();
            // As the list's opener does: a first release's file is converted first.
            quelvar::files::convertFirstRelease(application);
            quelvar::files::SaveSetting(application, section, prefix + number, value + number);
            std::printf("done %d %lld\n", i, static_cast<long long>(timer.nsecsElapsed() / 1000));
            std::fflush(stdout);
        }
    } catch (const quelvar::platform::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
