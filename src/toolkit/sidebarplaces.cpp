#include "sidebarplaces.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>

namespace quelvar::toolkit {

namespace {

// What the side bar calls a folder: its last name alone (the full path is only its tool tip).
QString sideBarLabel(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

bool holdsAProgram(const QString &folder)
{
    return QDirIterator(folder, QDir::Files | QDir::Executable).hasNext();
}

// The side bar's places and, after them, the folders of PATH where programs live here, in PATH's
// order. Qt's side bar takes URLs and labels each by its folder's last name, with no way to set
// another, so of the folders that share a name (/usr/local/bin, /usr/bin, ~/.local/bin) it offers
// only the first that holds a program: several entries called "bin" could not be told apart, and
// a folder without a program (an empty /usr/local/bin) is no place to look for one. Relative
// folders depend on where the add-in happens to run and are left out; a folder reached twice
// (/bin and /usr/bin on a merged system) counts once.
QList<QUrl> withProgramFolders(QList<QUrl> places)
{
    QSet<QString> known;
    QSet<QString> labels;
    for (const QUrl &place : std::as_const(places)) {
        if (place.isLocalFile() && !place.toLocalFile().isEmpty()) {
            known.insert(QFileInfo(place.toLocalFile()).canonicalFilePath());
            labels.insert(sideBarLabel(QDir::cleanPath(place.toLocalFile())));
        }
    }
    const QStringList folders
        = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        if (info.isRelative() || !info.isDir())
            continue;
        const QString canonical = info.canonicalFilePath();
        const QString cleaned = QDir::cleanPath(folder);
        if (known.contains(canonical) || labels.contains(sideBarLabel(cleaned))
            || !holdsAProgram(cleaned))
            continue;
        known.insert(canonical);
        labels.insert(sideBarLabel(cleaned));
        places.append(QUrl::fromLocalFile(cleaned));
    }
    return places;
}

// The folders of PATH the side bar was given, as they were then: which folders hold a program
// may change while the dialog is open.
constexpr char kOfferedFolders[] = "quelvarOfferedFolders";

} // namespace

void offerProgramFolders(QFileDialog &dialog)
{
    const QList<QUrl> ownPlaces = dialog.sidebarUrls();
    const QList<QUrl> places = withProgramFolders(ownPlaces);
    dialog.setProperty(kOfferedFolders, QVariant::fromValue(places.mid(ownPlaces.size())));
    dialog.setSidebarUrls(places);
}

void forgetProgramFolders(QFileDialog &dialog)
{
    const QList<QUrl> offered = dialog.property(kOfferedFolders).value<QList<QUrl>>();
    if (offered.isEmpty())
        return;
    QList<QUrl> places = dialog.sidebarUrls();
    places.removeIf([&](const QUrl &place) { return offered.contains(place); });
    dialog.setSidebarUrls(places);
}

} // namespace quelvar::toolkit
