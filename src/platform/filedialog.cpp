#include "filedialog.h"

#include "error.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

namespace quelvar::platform {

namespace {

OpenFileHandler &handlerStorage()
{
    static OpenFileHandler handler;
    return handler;
}

// "*.*" is the platform's "every file"; in Qt's patterns it would ask for a period.
QString qtPattern(const QString &pattern)
{
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

QString qtNameFilter(QString description, const QString &patterns)
{
    QStringList qtPatterns;
    for (const QString &pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.isEmpty())
            qtPatterns.append(qtPattern(trimmed));
    }
    if (qtPatterns.isEmpty())
        qtPatterns.append(QStringLiteral("*"));
    // Qt reads the patterns from the description's last parenthesis, so the platform's own
    // "(*.*)" there has to give way to the translated patterns.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    description.remove(trailingPatterns);
    description = description.trimmed();
    const QString joined = qtPatterns.join(u' ');
    return description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + u')';
}

// A modal dialog goes with the window it was opened over: when that window is hidden (unloaded),
// the dialog closes as a cancel and its event loop ends.
class CancelWhenOwnerHides : public QObject
{
public:
    CancelWhenOwnerHides(QDialog &dialog, QWidget &owner)
        : QObject(&dialog)
        , m_dialog(dialog)
    {
        owner.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Not a hide the window manager sends (minimising, another desktop).
        if (event->type() == QEvent::Hide && !event->spontaneous() && m_dialog.isVisible())
            m_dialog.reject();
        return false;
    }

private:
    QDialog &m_dialog;
};

std::optional<QString> showRealDialog(const CommonDialog &settings, QWidget *parent)
{
    // On the heap: a parent destroyed while the dialog runs takes the dialog along, which would
    // free an object on the stack.
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    const auto destroy = qScopeGuard([&] { delete dialog.data(); });
    configureFileDialog(*dialog, settings);
    if (QWidget *owner = parent ? parent->window() : nullptr)
        new CancelWhenOwnerHides(*dialog, *owner);
    const int result = dialog->exec();
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

} // namespace

QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(qtNameFilter(parts.at(i), parts.at(i + 1)));
    return filters;
}

void configureFileDialog(QFileDialog &dialog, const CommonDialog &settings)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowTitle(settings.DialogTitle);
    // Qt's own dialog on every desktop: it honours the filters exactly as translated.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode((settings.Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
    if (!settings.InitDir.isEmpty())
        dialog.setDirectory(settings.InitDir);
    const QStringList filters = qtNameFilters(settings.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index = settings.FilterIndex - 1;
        dialog.selectNameFilter(filters.at(index >= 0 && index < filters.size() ? index : 0));
    }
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
            throw Error(CancelSelected);
        return;
    }
    FileName = *chosen;
    FileTitle = QFileInfo(*chosen).fileName();
}

OpenFileHandler setOpenFileHandler(OpenFileHandler handler)
{
    return std::exchange(handlerStorage(), std::move(handler));
}

} // namespace quelvar::platform
