#include "filedialog.h"

#include "modalguards.h"
#include "platform/error.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QUrl>

#include <algorithm>

namespace quelvar::toolkit {

namespace {

OpenFileHandler &handlerStorage()
{
    static OpenFileHandler handler;
    return handler;
}

// One description and pattern pair of a Filter, as Qt's dialog shows it.
struct FilterPair
{
    QString description;
    QString qtNameFilter;
    // The pair holds "*.exe", the platform's programs, which here are the files this user may
    // run, whatever their names. Qt's name filter then lets every name through, and
    // ProgramsProxy shows the runnable files and those that match the pair's other patterns.
    bool programs = false;
    QStringList otherPatterns;
};

bool isProgramsPattern(const QString &pattern)
{
    return pattern.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0;
}

// "*.*" is the platform's "every file"; in Qt's patterns it would ask for a period.
QString qtPattern(const QString &pattern)
{
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

FilterPair filterPair(QString description, const QString &patterns)
{
    FilterPair pair;
    QStringList qtPatterns;
    for (const QString &pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (isProgramsPattern(trimmed))
            pair.programs = true;
        else
            qtPatterns.append(qtPattern(trimmed));
    }
    pair.otherPatterns = qtPatterns;
    if (pair.programs || qtPatterns.isEmpty())
        qtPatterns = QStringList{QStringLiteral("*")};
    // Qt reads the patterns from the description's last parenthesis, so the platform's own
    // "(*.*)" there has to give way to the translated patterns.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    description.remove(trailingPatterns);
    description = description.trimmed();
    pair.description = description;
    const QString joined = qtPatterns.join(u' ');
    pair.qtNameFilter
        = description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + u')';
    return pair;
}

QList<FilterPair> filterPairs(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QList<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.append(filterPair(parts.at(i), parts.at(i + 1)));
    return pairs;
}

// Between Qt's file system model and the dialog's views: while a programs pair is selected, only
// the folders this user may enter (to walk through), the files they may run and the pair's other
// patterns show.
class ProgramsProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Shows what pair lets through; nullptr, or a pair without programs, shows every row.
    void select(const FilterPair *pair)
    {
        m_programsOnly = pair && pair->programs;
        m_otherNames.clear();
        if (m_programsOnly) {
            for (const QString &pattern : pair->otherPatterns)
                m_otherNames.append(
                    QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
        }
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!m_programsOnly || !files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        const QFileInfo file = files->fileInfo(index);
        // A folder is there to be walked through; one this user may not enter leads nowhere.
        if (files->isDir(index))
            return file.isExecutable();
        if (file.isExecutable())
            return true;
        return std::any_of(
            m_otherNames.cbegin(), m_otherNames.cend(), [&](const QRegularExpression &name) {
                return name.match(file.fileName()).hasMatch();
            });
    }

private:
    bool m_programsOnly = false;
    QList<QRegularExpression> m_otherNames;
};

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

bool asksForPrograms(const QList<FilterPair> &pairs)
{
    return std::any_of(
        pairs.cbegin(), pairs.cend(), [](const FilterPair &pair) { return pair.programs; });
}

// The folders of PATH the side bar was given, as they were then: which folders hold a program
// may change while the dialog is open.
constexpr char kOfferedFolders[] = "quelvarOfferedFolders";

// Takes the folders of PATH that the side bar offered off it again before the dialog goes: Qt
// saves the side bar as the user's own places, for every Qt program of the user.
void forgetProgramFolders(QFileDialog &dialog)
{
    const QList<QUrl> offered = dialog.property(kOfferedFolders).value<QList<QUrl>>();
    if (offered.isEmpty())
        return;
    QList<QUrl> places = dialog.sidebarUrls();
    places.removeIf([&](const QUrl &place) { return offered.contains(place); });
    dialog.setSidebarUrls(places);
}

std::optional<QString> showRealDialog(const CommonDialog &settings, QWidget *parent)
{
    // On the heap: a parent destroyed while the dialog runs takes the dialog along, which would
    // free an object on the stack.
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    const auto destroy = qScopeGuard([&] {
        if (dialog)
            forgetProgramFolders(*dialog);
        delete dialog.data();
    });
    configureFileDialog(*dialog, settings);
    if (QWidget *owner = parent ? parent->window() : nullptr)
        new CancelWhenOwnerHides(*dialog, *owner);
    closeCompletionOnAccept(*dialog);
    auto *keysDown = new KeysDownAcrossClose;
    const int result = dialog->exec();
    keysDown->swallowUntilReleased();
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

void setUpFilters(QFileDialog &dialog, const QList<FilterPair> &pairs, int filterIndex)
{
    QStringList filters;
    for (const FilterPair &pair : pairs)
        filters.append(pair.qtNameFilter);
    const qsizetype selected
        = filterIndex >= 1 && filterIndex <= pairs.size() ? filterIndex - 1 : 0;
    if (!asksForPrograms(pairs)) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.at(selected));
        return;
    }
    auto *proxy = new ProgramsProxy(&dialog);
    dialog.setProxyModel(proxy);
    // Qt names the pair by its whole text, or by its description alone when it hides the details.
    const auto selectPair = [proxy, pairs](const QString &chosen) {
        const auto pair = std::find_if(pairs.cbegin(), pairs.cend(), [&](const FilterPair &p) {
            return p.qtNameFilter == chosen || p.description == chosen;
        });
        proxy->select(pair != pairs.cend() ? &*pair : nullptr);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, proxy, selectPair);
    // The programs pair would read "(*)": its description says what it shows.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(selected));
    proxy->select(&pairs.at(selected));
    const QList<QUrl> ownPlaces = dialog.sidebarUrls();
    const QList<QUrl> places = withProgramFolders(ownPlaces);
    dialog.setProperty(kOfferedFolders, QVariant::fromValue(places.mid(ownPlaces.size())));
    dialog.setSidebarUrls(places);
}

} // namespace

QStringList qtNameFilters(const QString &filter)
{
    QStringList filters;
    for (const FilterPair &pair : filterPairs(filter))
        filters.append(pair.qtNameFilter);
    return filters;
}

void configureFileDialog(QFileDialog &dialog, const CommonDialog &settings)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowTitle(settings.DialogTitle);
    // Qt's own dialog on every desktop: it honours the filters exactly as translated, and only it
    // takes a proxy model.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode((settings.Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
    if (!settings.InitDir.isEmpty())
        dialog.setDirectory(settings.InitDir);
    const QList<FilterPair> pairs = filterPairs(settings.Filter);
    if (!pairs.isEmpty())
        setUpFilters(dialog, pairs, settings.FilterIndex);
    if (!settings.FileName.isEmpty())
        dialog.selectFile(settings.FileName);
}

void CommonDialog::ShowOpen(QWidget *parent)
{
    const OpenFileHandler &handler = handlerStorage();
    const std::optional<QString> chosen
        = handler ? handler(*this, parent) : showRealDialog(*this, parent);
    if (!chosen) {
        if (CancelError)
            throw platform::Error(platform::CancelSelected);
        return;
    }
    FileName = *chosen;
    FileTitle = QFileInfo(*chosen).fileName();
}

OpenFileHandler setOpenFileHandler(OpenFileHandler handler)
{
    return std::exchange(handlerStorage(), std::move(handler));
}

} // namespace quelvar::toolkit
