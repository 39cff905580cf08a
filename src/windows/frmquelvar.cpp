#include "frmquelvar.h"

#include "frmmaint.h"
#include "look.h"

#include "addin/passedover.h"
#include "addin/quelvarclass.h"
#include "store/captionorder.h"
#include "store/programstore.h"
#include "toolkit/applicationicon.h"
#include "toolkit/screen.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace quelvar::windows {

namespace {

// A row of the platform's sorted list box, which sorts by the user's collation without regard to
// case; the rows keep the order the menu's lines have. The rows of one fill share one order.
class SortedListItem : public QListWidgetItem
{
public:
    SortedListItem(const store::ProgramEntry &program,
                   std::shared_ptr<const store::CaptionOrder> order)
        : QListWidgetItem(program.caption)
        , m_order(std::move(order))
    {
        // The list shows captions only: the command line is a hover away.
        setToolTip(program.command);
        setData(kCommandRole, program.command);
    }

    static constexpr int kCommandRole = Qt::UserRole;

    bool operator<(const QListWidgetItem &other) const override
    {
        return (*m_order)(text(), other.text());
    }

private:
    std::shared_ptr<const store::CaptionOrder> m_order;
};

// The platform's single-selection list box: the selection follows the current row, so every
// movement key selects the row it lands on, the row that was current already included (Home or
// Up on the first row, which QListWidget leaves unselected as it does not move).
class ProgramList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QListWidget::keyPressEvent(event);
        if (!isMovementKey(event->key()))
            return;
        const QModelIndex current = currentIndex();
        if (current.isValid() && !selectionModel()->isSelected(current))
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    }

private:
    static bool isMovementKey(int key)
    {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

frmQuelvar::frmQuelvar()
{
    setObjectName(QStringLiteral("frmQuelvar"));
    setWindowTitle(tr("Quelvar Programs"));
    setUpFixedDialog(*this, 3525, 2310, TaskBar::NotShown);
    setWindowIcon(toolkit::applicationIcon());
    setFont(platformFont(QStringLiteral("MS Sans Serif"), 8.25));

    lstPrograms = new ProgramList(this);
    lstPrograms->setObjectName(QStringLiteral("lstPrograms"));
    // The list has no label of its own for assistive technology to read.
    lstPrograms->setAccessibleName(tr("Programs"));
    lstPrograms->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPrograms->setSortingEnabled(true);
    placeInTwips(*lstPrograms, 75, 75, 3390, 1815);

    cmdNew = newButton(QStringLiteral("cmdNew"), tr("&New..."), this);
    placeInTwips(*cmdNew, 75, 1950, 1065, 315);
    cmdDelete = newButton(QStringLiteral("cmdDelete"), tr("&Delete"), this);
    placeInTwips(*cmdDelete, 1200, 1950, 1065, 315);
    cmdClose = newButton(QStringLiteral("cmdClose"), tr("&Close"), this);
    placeInTwips(*cmdClose, 2400, 1950, 1065, 315);
    cmdClose->setDefault(true);

    connect(cmdNew, &QPushButton::clicked, this, handlerSlot(&frmQuelvar::cmdNew_Click));
    connect(cmdDelete, &QPushButton::clicked, this, handlerSlot(&frmQuelvar::cmdDelete_Click));
    connect(cmdClose, &QPushButton::clicked, this, handlerSlot(&frmQuelvar::cmdClose_Click));
    connect(lstPrograms,
            &QListWidget::itemDoubleClicked,
            this,
            handlerSlot(&frmQuelvar::lstPrograms_DblClick));
}

void frmQuelvar::formLoad()
{
    toolkit::centreOnScreen(*this);
    FillProgramList();
}

void frmQuelvar::showModeless()
{
    showFromMenu(instance());
}

void frmQuelvar::refillIfLoaded(const QList<store::ProgramEntry> &programs)
{
    frmQuelvar *window = loaded();
    if (!window)
        return;
    const QList<QListWidgetItem *> selected = window->lstPrograms->selectedItems();
    const QString caption = selected.isEmpty() ? QString() : selected.constFirst()->text();
    // FillProgramList leaves the rows of a list that has become empty; this window shows the list
    // as it is on disk.
    window->lstPrograms->clear();
    if (!programs.isEmpty())
        window->fillRows(programs);
    if (selected.isEmpty())
        return;
    // Captions are keys: exactly one row can have this text.
    const QList<QListWidgetItem *> found
        = window->lstPrograms->findItems(caption, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        window->lstPrograms->setCurrentItem(found.constFirst());
}

void frmQuelvar::FillProgramList()
{
    QStringList passedOver;
    const auto programs = store::readAllPrograms(&passedOver);
    addin::tellPassedOver(passedOver);
    // An empty store leaves the rows, and the flag, as they are.
    if (programs)
        fillRows(*programs);
}

void frmQuelvar::fillRows(const QList<store::ProgramEntry> &programs)
{
    lstPrograms->clear();
    const auto order = std::make_shared<const store::CaptionOrder>();
    for (const store::ProgramEntry &program : programs)
        lstPrograms->addItem(new SortedListItem(program, order));
    bChanged = false;
}

void frmQuelvar::cmdNew_Click()
{
    frmMaint::showModal(std::nullopt, this);
    // The add-in may have been disconnected, and this window unloaded, while the dialog was open:
    // then nothing of it may be touched.
    if (loaded() == this)
        afterAddProgramDialog();
}

void frmQuelvar::lstPrograms_DblClick()
{
    const QList<QListWidgetItem *> selected = lstPrograms->selectedItems();
    if (selected.isEmpty())
        return;
    const QListWidgetItem *row = selected.constFirst();
    frmMaint::showModal(
        store::ProgramEntry{row->text(), row->data(SortedListItem::kCommandRole).toString()}, this);
    if (loaded() == this)
        afterAddProgramDialog();
}

void frmQuelvar::afterAddProgramDialog()
{
    if (frmMaint::bCancelled)
        return;
    FillProgramList();
    bChanged = true;
}

void frmQuelvar::cmdDelete_Click()
{
    const QList<QListWidgetItem *> selected = lstPrograms->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *row = selected.constFirst();
    // The key exactly as the row shows it: a caption saved with spaces around it keeps them in
    // the store, and asking for the trimmed text would leave it there to come back at the next
    // rebuild. A failing delete raises before the row goes.
    store::deleteProgram(row->text());
    delete row;
    // As the platform's list box: no row is selected after the selected one has gone. The current
    // row goes too, so no row keeps the look of a selection (its focus frame) while none is.
    lstPrograms->selectionModel()->clear();
    bChanged = true;
}

void frmQuelvar::cmdClose_Click()
{
    if (bChanged) {
        // The menu state is process-wide, so a new instance rebuilds the one menu. A failing
        // rebuild raises before the window hides: the error is shown, the window stays usable
        // (a rebuild with more than 99 programs works again once enough are deleted).
        const auto rebuilder = std::make_shared<addin::QuelvarClass>();
        rebuilder->RemoveMenuItems();
        rebuilder->AddMenuItems();
    }
    hide();
}

void frmQuelvar::keyPressEvent(QKeyEvent *event)
{
    // The Delete key does what the Delete button does, wherever the focus is in the window (the
    // list and the buttons leave the key to it).
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        cmdDelete->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmQuelvar::reject()
{
    cmdClose->click();
}

void frmQuelvar::closeEvent(QCloseEvent *event)
{
    // Close decides whether the window goes (it hides it itself).
    event->ignore();
    cmdClose->click();
}

} // namespace quelvar::windows
