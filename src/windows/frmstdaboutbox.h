#pragma once

#include "form.h"
#include "formlabel.h"

#include <QDialog>

class QPushButton;

namespace quelvar::windows {

// The about window. AboutClass fills it; a click on the copyright label swaps the comments area
// to the maker's contact text, a click anywhere else on the window swaps it back.
class frmStdAboutBox : public QDialog, public Form<frmStdAboutBox>
{
    Q_OBJECT
public:
    // The text that the comments area returns to.
    QString sComments;

    FormLabel *lblFrame = nullptr;
    FormLabel *lblApp = nullptr;
    FormLabel *lblVersion = nullptr;
    FormLabel *lblComments = nullptr;
    FormLabel *lblCopyright = nullptr;
    QPushButton *cmdOK = nullptr;

public slots:
    // The window has no cancel button: Esc does nothing.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A double-click on the background is one click, as on a label.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The close box unloads the window, as OK does.
    void closeEvent(QCloseEvent *event) override;

private:
    friend class Form<frmStdAboutBox>;
    frmStdAboutBox();
    void formLoad();

    void showComments();
    void lblCopyright_Click();

    bool m_backgroundPressed = false;
};

} // namespace quelvar::windows
