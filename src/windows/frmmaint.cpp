#include "frmmaint.h"

#include "look.h"

#include "addin/menuprograms.h"
#include "platform/error.h"
#include "platform/programcheck.h"
#include "store/programstore.h"
#include "toolkit/applicationicon.h"
#include "toolkit/messagebox.h"
#include "toolkit/screen.h"
#include "toolkit/windowparents.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace quelvar::windows {

using platform::Error;

namespace {

QLineEdit *newTextBox(const QString &name, QWidget *parent)
{
    auto *textBox = new QLineEdit(parent);
    textBox->setObjectName(name);
    return textBox;
}

} // namespace

frmMaint::frmMaint()
{
    setObjectName(QStringLiteral("frmMaint"));
    setWindowTitle(tr("Add new program..."));
    setUpFixedDialog(*this, 4185, 1185, TaskBar::NotShown);
    setWindowIcon(toolkit::applicationIcon());
    setFont(platformFont(QStringLiteral("MS Sans Serif"), 8.25));

    // Created in tab order.
    txtProgram = newTextBox(QStringLiteral("txtProgram"), this);
    placeInTwips(*txtProgram, 675, 75, 3465, 315);

    cmdBrowse = newButton(QStringLiteral("cmdBrowse"), QStringLiteral("..."), this);
    placeInTwips(*cmdBrowse, 3840, 105, 275, 275);
    cmdBrowse->setFont(platformFont(QStringLiteral("Arial"), 8.25));
    // "..." says nothing to a screen reader.
    cmdBrowse->setAccessibleName(tr("Browse"));
    // In front of the right end of txtProgram; the text there keeps clear of it.
    cmdBrowse->raise();
    txtProgram->setTextMargins(0, 0, txtProgram->geometry().right() - cmdBrowse->x() + 1, 0);

    txtCaption = newTextBox(QStringLiteral("txtCaption"), this);
    placeInTwips(*txtCaption, 675, 450, 3465, 315);

    cmdOK = newButton(QStringLiteral("cmdOK"), tr("&OK"), this);
    placeInTwips(*cmdOK, 1875, 825, 1065, 315);
    cmdOK->setDefault(true);

    cmdCancel = newButton(QStringLiteral("cmdCancel"), tr("&Cancel"), this);
    placeInTwips(*cmdCancel, 3075, 825, 1065, 315);

    const QString labelTexts[] = {tr("Program"), tr("Caption")};
    const int labelTops[] = {150, 525};
    // Each label names the box beside it, for screen readers.
    QLineEdit *const labelled[] = {txtProgram, txtCaption};
    for (int i = 0; i < 2; ++i) {
        lblLabel[i] = new QLabel(labelTexts[i], this);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel(%1)").arg(i));
        lblLabel[i]->setTextFormat(Qt::PlainText);
        placeInTwips(*lblLabel[i], 0, labelTops[i], 615, 240);
        lblLabel[i]->setBuddy(labelled[i]);
    }

    const auto handle = [this](void (frmMaint::*handler)()) {
        return [this, run = handlerSlot(handler)] {
            ++m_handlersRunning;
            run();
            if (--m_handlersRunning == 0 && std::exchange(m_destroyWhenHandlersEnd, false))
                deleteLater();
        };
    };
    connect(txtProgram, &QLineEdit::textChanged, this, handle(&frmMaint::txtProgram_Change));
    connect(cmdBrowse, &QPushButton::clicked, this, handle(&frmMaint::cmdBrowse_Click));
    connect(cmdOK, &QPushButton::clicked, this, handle(&frmMaint::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, handle(&frmMaint::cmdCancel_Click));
}

void frmMaint::formLoad()
{
    toolkit::centreOnScreen(*this);
}

void frmMaint::showModal(const std::optional<store::ProgramEntry> &program, QWidget *over)
{
    frmMaint &dialog = instance();
    if (over)
        toolkit::standOverModally(dialog, *over);
    if (program) {
        dialog.m_replacing = program->caption;
        // The program first: its change fills the caption, which then gets its own text.
        dialog.txtProgram->setText(program->command);
        dialog.txtCaption->setText(program->caption);
    }
    // exec() returns Rejected by itself when the dialog is destroyed meanwhile.
    dialog.exec();
}

void frmMaint::txtProgram_Change()
{
    txtCaption->setText(txtProgram->text());
}

void frmMaint::cmdBrowse_Click()
{
    try {
        //: The file dialog's filter: description and pattern pairs, all parted by "|". Translate
        //: the descriptions only; the patterns say which files each pair shows.
        dlgBrowse.Filter = tr("Programs (*.exe)|*.exe|All Files (*.*)|*.*");
        dlgBrowse.FilterIndex = 1;
        dlgBrowse.DialogTitle = tr("Choose Program");
        dlgBrowse.CancelError = true;
        dlgBrowse.Flags
            = toolkit::cdlOFNFileMustExist | toolkit::cdlOFNHideReadOnly | toolkit::cdlOFNExplorer;
        dlgBrowse.ShowOpen(this);

        txtProgram->setText(dlgBrowse.FileName);
        const qsizetype period = dlgBrowse.FileTitle.indexOf(u'.');
        // Up to the first period, as "notepad.exe" gives "notepad"; a title without one, as
        // programs here mostly are, is taken whole rather than leaving the caption "&" alone.
        const QString base = period >= 0 ? dlgBrowse.FileTitle.left(period) : dlgBrowse.FileTitle;
        txtCaption->setText(u'&' + base);
        // The choice is made: Enter now accepts it, rather than opening the file dialog again.
        // The window takes the focus back as the file dialog goes, onto its focus widget.
        cmdOK->setFocus(Qt::OtherFocusReason);
        update();
    } catch (const Error &error) {
        if (error.number() != platform::CancelSelected)
            toolkit::MsgBox(error.description());
    } catch (const std::exception &) {
        toolkit::MsgBox(platform::describeCurrentException());
    }
}

void frmMaint::cmdOK_Click()
{
    if (const auto problem = platform::checkProgramInput(txtProgram->text(), txtCaption->text())) {
        toolkit::MsgBox(*problem);
        return;
    }
    // A failing save raises before anything changes: the error is shown, the input stays.
    if (m_replacing)
        store::replaceProgram(*m_replacing, {txtCaption->text(), txtProgram->text()});
    else
        store::saveProgram({txtCaption->text(), txtProgram->text()});
    bCancelled = false;
    // Saved all the same: deleting programs before it in the list makes room for its line.
    if (!addin::showsInMenu(txtCaption->text()))
        toolkit::MsgBox(
            //: %1 is the new program's caption, %2 how many programs the menu has room for.
            tr("\"%1\" is saved, but the Quelvar menu has no line for it: the menu has room for "
               "%2 programs, and those before it in the list fill it.")
                .arg(txtCaption->text())
                .arg(addin::kProgramSlots));
    unload();
}

void frmMaint::cmdCancel_Click()
{
    bCancelled = true;
    unload();
}

void frmMaint::reject()
{
    // Not QDialog's reject, which would close the dialog as the close box does.
    cmdCancel->click();
}

void frmMaint::closeEvent(QCloseEvent *event)
{
    // QDialog's own closeEvent would go through reject(), that is Cancel.
    event->accept();
    unload();
}

bool frmMaint::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete && m_handlersRunning > 0) {
        m_destroyWhenHandlersEnd = true;
        return true;
    }
    return QDialog::event(event);
}

} // namespace quelvar::windows
