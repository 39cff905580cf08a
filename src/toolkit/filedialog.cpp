/*
 * Runs a modal open-file dialog from the settings in a CommonDialog and writes the choice back
 * into it. ShowOpen asks either the installed handler or a real QFileDialog, and both answer with
 * a path or nothing, so cancelling is treated the same way for both. For the real dialog the
 * Filter string becomes Qt name filters, and a proxy model is added when one of its pairs asks for
 * programs. The handler is one value shared by the whole process.
 */
#include "filedialog.h"

#include "filefilter.h"
#include "modalguards.h"
#include "platform/error.h"
#include "programsproxy.h"
#include "sidebarplaces.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace quelvar::toolkit {

namespace {

OpenFileHandler &handlerStorage()
{
    static OpenFileHandler handler;
    return handler;
}

std::optional<QString> showRealDialog(const CommonDialog &settings, QWidget *parent)
{
    // On the heap: a parent destroyed while the dialog runs takes the dialog along, which would
    // free an object on the stack.
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    // Runs on every way out, after the returned path has been built. The dialog may be gone by
    // then: the pointer is null and the delete does nothing.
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
    // The null test comes first: a parent destroyed during exec() takes the dialog with it.
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

void setUpFilters(QFileDialog &dialog, const QList<FilterPair> &pairs, int filterIndex)
{
    QStringList filters;
    for (const FilterPair &pair : pairs)
        filters.append(pair.qtNameFilter);
    // From counting by 1 to counting by 0: with two pairs, 2 gives 1, while 0 or 3 gives 0, the
    // first pair. The list must not be empty, or at(selected) below has nothing to give.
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
    // filterSelected reports only the user's own choice, so the proxy is told of the initial pair
    // here.
    proxy->select(&pairs.at(selected));
    offerProgramFolders(dialog);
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
    // Comes after the directory: a full path moves the dialog to its own folder, whatever InitDir
    // says.
    if (!settings.FileName.isEmpty())
        dialog.selectFile(settings.FileName);
}

void CommonDialog::ShowOpen(QWidget *parent)
{
    const OpenFileHandler &handler = handlerStorage();
    const std::optional<QString> chosen
        = handler ? handler(*this, parent) : showRealDialog(*this, parent);
    // On cancel FileName and FileTitle keep their earlier values, whether or not an error is
    // raised.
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
