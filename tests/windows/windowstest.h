#pragma once

#include "hostmodel/hostmodel.h"
#include "store/programstore.h"
#include "toolkit/filedialog.h"
#include "windows/frmmaint.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
         << rect.height() << ')';
}
inline void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << "QPoint(" << point.x() << ", " << point.y() << ')';
}
inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << "QSize(" << size.width() << " x " << size.height() << ')';
}
namespace quelvar::store {
inline void PrintTo(const ProgramEntry &entry, std::ostream *out)
{
    *out << '{' << testing::PrintToString(entry.caption) << ", "
         << testing::PrintToString(entry.command) << '}';
}
} // namespace quelvar::store

class QAbstractButton;
class QWidget;

namespace quelvar::addin {
class QuelvarClass;
}

namespace quelvar::test {

// Every windows test starts as a fresh process would: the windows installed, no window loaded,
// no menu built, bCancelled as it starts, no file dialog replaced. Nothing is left open after it.
class WindowsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects a QuelvarClass to an in-process host whose add-in menu is addInMenu.
    void connectHost();
    QStringList menuRows() const { return hostmodel::describeMenu(&addInMenu); }
    // Clicks a line of the host's menu ("1.2").
    void clickMenuLine(const QString &position);
    // The position of the Maintenance and the About line in the submenu as it is now.
    QString maintenanceLine() const;
    QString aboutLine() const;

    // An executable file in the test's scratch folder, which the dialog's check accepts.
    static QString existingProgram(const QString &name = QStringLiteral("tool.exe"));

    QMenu addInMenu;
    std::shared_ptr<addin::QuelvarClass> addIn;
};

// Runs open (which shows a modal window and returns when it has closed) and, once the modal
// window runs, inModal. Fails the test, and closes whatever is still modal, when the modal window
// has not closed within a few seconds, so that a failing test never hangs.
void whileModal(const std::function<void()> &open, const std::function<void()> &inModal);

// Runs open (which shows the add-program dialog modally), checks that the dialog is loaded and
// modal, runs inDialog on it, and destroys what was unloaded.
void withAddProgramDialog(const std::function<void()> &open,
                          const std::function<void(windows::frmMaint &)> &inDialog);

// The platform's click: press and release the left button in the middle of the widget.
void click(QWidget *widget);

// The platform's double-click, as the window system delivers it: two presses and releases in
// quick succession at the middle of the widget, which is shown. The widget sees a press, a
// release, a double-click and a release.
void doubleClick(QWidget *widget);

// Types text into a text box, replacing what it holds, the way a user does it: select all, type.
void typeInto(QWidget *textBox, const QString &text);

// Lets the file dialog "choose" a path, or cancel (nothing), and records each request.
struct FileDialogStub
{
    FileDialogStub();
    ~FileDialogStub();
    std::function<std::optional<QString>()> answer = [] {
        return std::nullopt;
    };
    QList<toolkit::CommonDialog> requests;
    toolkit::OpenFileHandler previous;
};

// Destroys windows that were unloaded (they go from the event loop).
void flushUnloadedWindows();

// Whether the screens of this process have this scale, which is fixed when the application
// starts. When they have not, runs the test now running again, alone, with QT_SCALE_FACTOR set,
// and gives false: the test's outcome is the rerun's.
bool runsAtScale(int scale);

} // namespace quelvar::test
