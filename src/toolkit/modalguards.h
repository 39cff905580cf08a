#pragma once

#include <QObject>
#include <QSet>

class QDialog;
class QFileDialog;
class QKeyEvent;
class QWidget;

// What keeps a modal dialog's life from leaking into the window it was opened over.
namespace quelvar::toolkit {

// A modal dialog goes with the window it was opened over: when that window is hidden (unloaded),
// the dialog closes as a cancel and its event loop ends. Owned by the dialog.
class CancelWhenOwnerHides : public QObject
{
public:
    CancelWhenOwnerHides(QDialog &dialog, QWidget &owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDialog &m_dialog;
};

// A key that closes the dialog (Enter on a file name, Escape) is still down when the window
// below gets the focus back: its release, and its repeats while the user holds it, would land
// there, where Enter presses the default button. Made before the dialog runs, it swallows those
// until the key comes up; another key or a click ends it, should a release go missing. It
// deletes itself when done.
class KeysDownAcrossClose : public QObject
{
public:
    KeysDownAcrossClose();

    // The dialog has gone: from now on the keys still down are swallowed.
    void swallowUntilReleased();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyEvent(const QKeyEvent &event);
    void stop();

    QSet<int> m_down;
    bool m_swallowing = false;
};

// The file name box completes in a list of its own: a popup, which holds the pointer and the
// keyboard while it shows. Enter on a name it offers accepts the dialog with the list still up,
// and the list would go only after the dialog has left the screen; a click in the window below
// meanwhile, which on a busy machine is long enough for a user, lands in the list and is lost.
// This closes the list as the dialog accepts, before it hides.
void closeCompletionOnAccept(QFileDialog &dialog);

} // namespace quelvar::toolkit
