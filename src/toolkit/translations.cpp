#include "translations.h"

#include "platform/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <optional>

namespace quelvar::toolkit {

namespace {

// Texts of Qt's own file dialog that Qt 6.4's French catalogue lacks (the type column's words for
// a folder, a drive and a link, under a context of their own since Qt 6). Our catalogue carries
// them, so that a French dialog does not call a folder "Folder".
[[maybe_unused]] constexpr struct
{
    const char *source;
    const char *comment;
} kQtFileTypes[] = {
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Folder", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Shortcut", "All other platforms"),
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Drive"),
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Unknown"),
};

// The file of the catalogue loaded, or nothing. The translator belongs to the application
// object, so it goes with it.
std::optional<QString>
installCatalogue(const QLocale &locale, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, QStringLiteral("_"), folder)
        && QCoreApplication::installTranslator(translator))
        return translator->filePath();
    delete translator;
    return std::nullopt;
}

} // namespace

QStringList translationFolders()
{
    const QDir programFolder(platform::App::path());
    return {QDir::cleanPath(programFolder.filePath(QStringLiteral(QUELVAR_TRANSLATIONS_FROM_BIN))),
            programFolder.filePath(QStringLiteral("translations"))};
}

QLocale messagesLocale()
{
    QByteArray name;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = qgetenv(variable);
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty() || name == "C" || name == "POSIX")
        return QLocale::c();
    return QLocale();
}

QStringList installTranslations(const QLocale &locale, const QStringList &folders)
{
    QStringList loaded;
    if (locale.language() == QLocale::C)
        return loaded;
    // Qt's first: a text of ours wins over Qt's where both have one, as the last installed does.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (const auto file = installCatalogue(locale, QStringLiteral("qtbase"), qtFolder))
        loaded.append(*file);
    for (const QString &folder : folders) {
        if (const auto file = installCatalogue(locale, QStringLiteral("quelvar"), folder)) {
            loaded.append(*file);
            break;
        }
    }
    return loaded;
}

} // namespace quelvar::toolkit
