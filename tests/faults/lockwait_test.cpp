// Another process holds the program list's lock and never lets go (it is stopped): OK in the
// add-program dialog waits for it under a busy pointer, then shows the error, which names the
// file and why, and the dialog stays open with its input and no busy pointer left.

#include "faultfixture.h"

#include "support/cursorrecorder.h"
#include "support/isolation.h"
#include "support/lockholder.h"
#include "support/patience.h"
#include "windows/windowstest.h"

#include "windows/frmmaint.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace quelvar::test {
namespace {

using windows::frmMaint;

// whileModal() with room for the wait: inModal runs once the dialog is modal, and whatever is
// still modal after kPatienceMs is closed, failing the test.
void whileModalFor(const std::function<void()> &open, const std::function<void()> &inModal)
{
    QTimer::singleShot(0, inModal);
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        ADD_FAILURE() << "the modal window was still open after " << kPatienceMs << " ms";
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    fallback.start(kPatienceMs);
    open();
}

class FaultLockWait : public WindowsTest
{
};

TEST_F(FaultLockWait, ASaveShowsItIsBusyWhileItWaitsAndThenTheError)
{
    store::saveProgram({QStringLiteral("Tool"), QStringLiteral("/usr/bin/tool")});
    const QByteArray before = fileBytes(storeFile());
    LockHolder holder(storeFile());
    ASSERT_TRUE(holder.isHolding()) << holder.failure().toStdString();
    holder.stop();
    const QString program = existingProgram();
    const CursorRecorder cursors;

    whileModalFor([] { frmMaint::showModal(); },
                  [&] {
                      frmMaint *dialog = frmMaint::loaded();
                      ASSERT_NE(dialog, nullptr);
                      typeInto(dialog->txtProgram, program);
                      typeInto(dialog->txtCaption, QStringLiteral("New one"));
                      click(dialog->cmdOK);

                      const QStringList messages = takeMessages();
                      ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
                      EXPECT_TRUE(messages.constFirst().contains(
                          QStringLiteral("another process has held \"%1.lock\"").arg(storeFile())))
                          << messages.constFirst().toStdString();
                      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                      EXPECT_EQ(frmMaint::loaded(), dialog);
                      EXPECT_EQ(dialog->txtCaption->text(), QStringLiteral("New one"));
                      click(dialog->cmdCancel);
                  });
    flushUnloadedWindows();

    EXPECT_EQ(cursors.shapes(), (QList<int>{Qt::WaitCursor, -1}));
    EXPECT_EQ(fileBytes(storeFile()), before);
}

} // namespace
} // namespace quelvar::test
