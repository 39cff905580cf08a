/*
 * Answers questions about the running program from three sources: build-time macros for title,
 * version and contact texts, the executable's own path for its folder and name, and a process-wide
 * string for the help file, which is empty until setHelpFile is called.
 */
#include "appinfo.h"

#include "appinfo_config.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quelvar::platform::App {

namespace {
// A local static is built on first use, so it is ready even for a call made while other statics
// are being initialised.
QString &helpFileStorage()
{
    static QString helpFile;
    return helpFile;
}

// applicationFilePath() needs the application object, hence the check.
QFileInfo executable()
{
    // Before a QCoreApplication exists, /proc tells as well.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath());
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}
} // namespace

QString title()
{
    return QStringLiteral(QUELVAR_TITLE);
}
int major()
{
    return QUELVAR_VERSION_MAJOR;
}
int minor()
{
    return QUELVAR_VERSION_MINOR;
}
int revision()
{
    return QUELVAR_VERSION_PATCH;
}
QString version()
{
    return QStringLiteral("%1.%2.%3").arg(major()).arg(minor()).arg(revision());
}
QString fileDescription()
{
    return QStringLiteral(QUELVAR_FILE_DESCRIPTION);
}

QString comments()
{
    // Looked up at each call, so the text follows the translators installed at that moment.
    return QCoreApplication::translate(
        "quelvar::platform::App",
        "This VB4 Add-In has been written to provide the developer with a quick "
        "access menu to frequently accessed programs.      Please feel free to use "
        "this Add-In, if you have any suggestions, comments or problems then feel "
        "free to contact me.");
}

QString legalCopyright()
{
    return QString::fromUtf8(QUELVAR_LEGAL_COPYRIGHT);
}
QString makerEmail()
{
    return QString::fromUtf8(QUELVAR_MAKER_EMAIL);
}
QString makerWeb()
{
    return QString::fromUtf8(QUELVAR_MAKER_WEB);
}

QString desktopEntry()
{
    return QStringLiteral(QUELVAR_DESKTOP_ENTRY);
}

QString path()
{
    return executable().absolutePath();
}
QString exeName()
{
    return exeNameOf(executable().fileName());
}

QString exeNameOf(const QString &fileName)
{
    const QString extension = QStringLiteral(".exe");
    // "tool.exe" gives "tool". A file named just ".exe" keeps its name rather than becoming empty,
    // and ".EXE" is not cut because the comparison is case-sensitive.
    if (fileName.size() > extension.size() && fileName.endsWith(extension))
        return fileName.chopped(extension.size());
    return fileName;
}

QString helpFile()
{
    return helpFileStorage();
}
void setHelpFile(const QString &helpFile)
{
    helpFileStorage() = helpFile;
}

} // namespace quelvar::platform::App
