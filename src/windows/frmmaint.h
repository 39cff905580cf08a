#pragma once

#include "form.h"

#include "store/programstore.h"
#include "toolkit/filedialog.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar::windows {

// The add-program dialog, "Add new program...": one program's command line, typed or browsed,
// and the caption of its menu line. OK checks them and saves the entry; Cancel does not.
class frmMaint : public QDialog, public Form<frmMaint>
{
    Q_OBJECT
public:
    // Whether the last opening ended without saving: Cancel (or Esc) sets it, a successful OK
    // clears it, the close box leaves it as it was. It lives beside the window, so it outlives
    // it and keeps its value into the next opening.
    static inline bool bCancelled = false;

    // Shows the dialog modally; returns when it has closed. Read bCancelled afterwards. Given a
    // stored program, the dialog opens filled with it, and OK saves the entry in its place (a
    // changed caption replaces the old one). Given the window it is opened over, it blocks that
    // one only and stands over it (toolkit::standOverModally): the about box and the host's
    // menu stay usable meanwhile.
    static void showModal(const std::optional<store::ProgramEntry> &program = std::nullopt,
                          QWidget *over = nullptr);

    QLineEdit *txtProgram = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLineEdit *txtCaption = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    std::array<QLabel *, 2> lblLabel{};
    toolkit::CommonDialog dlgBrowse;

public slots:
    // Esc presses Cancel.
    void reject() override;

protected:
    // The close box unloads the dialog and, unlike Cancel, leaves bCancelled alone.
    void closeEvent(QCloseEvent *event) override;
    // Holds back the destruction of an unloaded dialog while one of its handlers runs.
    bool event(QEvent *event) override;

private:
    friend class Form<frmMaint>;
    frmMaint();
    void formLoad();

    void txtProgram_Change();
    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The caption of the stored program the dialog was opened with, which OK replaces.
    std::optional<QString> m_replacing;

    // A handler may run an event loop of its own (the file dialog's), in which the windows can be
    // unloaded; the dialog goes only when its handlers have returned.
    int m_handlersRunning = 0;
    bool m_destroyWhenHandlersEnd = false;
};

} // namespace quelvar::windows
