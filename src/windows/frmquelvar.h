#pragma once

#include "form.h"

#include "store/programstore.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quelvar::windows {

// The programs window, "Quelvar Programs": the stored programs' captions, with New, Delete and
// Close. Close only hides it, so it keeps its rows and its flag until it is unloaded.
class frmQuelvar : public QDialog, public Form<frmQuelvar>
{
    Q_OBJECT
public:
    // Shows the window modeless, as it was left if it is loaded already.
    static void showModeless();
    // The list changed on disk: a loaded window, shown or hidden, fills its rows again with
    // programs, as read for the menu too, and keeps the selected caption selected where it is
    // still there.
    static void refillIfLoaded(const QList<store::ProgramEntry> &programs);

    QListWidget *lstPrograms = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClose = nullptr;

    // The stored list changed since the window last refilled its rows.
    bool changed() const { return bChanged; }

public slots:
    // Esc presses Close.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes the window as Close does, so that a change still reaches the menu.
    void closeEvent(QCloseEvent *event) override;

private:
    friend class Form<frmQuelvar>;
    frmQuelvar();
    void formLoad();

    void FillProgramList();
    void fillRows(const QList<store::ProgramEntry> &programs);
    void cmdNew_Click();
    // A double-click on a row: the add-program dialog with that program, to change it.
    void lstPrograms_DblClick();
    void cmdDelete_Click();
    void cmdClose_Click();
    // After the add-program dialog closed, this window still loaded: the rows and the flag as
    // New has them.
    void afterAddProgramDialog();

    bool bChanged = false;
};

} // namespace quelvar::windows
