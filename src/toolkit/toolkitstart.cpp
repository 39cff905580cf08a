#include "toolkitstart.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <optional>
#include <utility>

namespace quelvar::toolkit {

namespace {

constexpr char kThemeVariable[] = "QT_QPA_PLATFORMTHEME";

std::optional<QByteArray> &themeLeftOut()
{
    static std::optional<QByteArray> value;
    return value;
}

// An option of Qt's as Qt reads it from argv: with one dash or two, its value the next argument.
bool isToolkitOption(const char *argument, const char *name)
{
    QByteArray option(argument);
    if (option.startsWith("--"))
        option.remove(0, 1);
    return option == QByteArray("-") + name;
}

// The plugin Qt will start: -platform, else QT_QPA_PLATFORM; the first of a list of fallbacks,
// without the plugin's own options ("offscreen:fontconfig").
QByteArray chosenPlatform(int argc, char **argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (isToolkitOption(argv[i], "platform"))
            platform = argv[i + 1];
    }
    return platform.split(';').constFirst().split(':').constFirst();
}

QtMessageHandler &nextHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void leaveOutRuntimeFolderWarnings(QtMsgType type,
                                   const QMessageLogContext &context,
                                   const QString &text)
{
    // "... wrong permissions on runtime directory ...", "... XDG_RUNTIME_DIR not set, defaulting
    // to ..." and the like.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: "))
        && (text.contains(QLatin1String("runtime directory"))
            || text.contains(QLatin1String("XDG_RUNTIME_DIR"))))
        return;
    if (QtMessageHandler next = nextHandler()) {
        next(type, context, text);
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, text) + u'\n'), stderr);
}

} // namespace

int &leaveOutThemeWithoutDisplay(int &argc, char **argv)
{
    const QByteArray platform = chosenPlatform(argc, argv);
    if (platform != "offscreen" && platform != "minimal")
        return argc;
    if (qEnvironmentVariableIsSet(kThemeVariable)) {
        themeLeftOut() = qgetenv(kThemeVariable);
        qunsetenv(kThemeVariable);
    }
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && isToolkitOption(argv[i], "platformtheme"))
            ++i;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    return argc;
}

void restoreTheme()
{
    if (const std::optional<QByteArray> value = std::exchange(themeLeftOut(), std::nullopt))
        qputenv(kThemeVariable, *value);
}

void quietRuntimeFolderWarnings()
{
    if (!nextHandler())
        nextHandler() = qInstallMessageHandler(leaveOutRuntimeFolderWarnings);
}

} // namespace quelvar::toolkit
