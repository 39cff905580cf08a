// The add-program dialog for keyboard and screen-reader users: every control that takes focus has
// an accessible name, and Tab goes through them in the order they are used.

#include "accessibletest.h"
#include "windowstest.h"

#include "windows/frmmaint.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quelvar::test {
namespace {

using windows::frmMaint;

class WindowsMaintDialogAccessibility : public WindowsTest
{
};

TEST_F(WindowsMaintDialogAccessibility, EveryFocusStopIsNamedAndTabGoesInOrderOfUse)
{
    const QList<FocusStop> expected = {
        {QStringLiteral("txtProgram"), QStringLiteral("Program")},
        {QStringLiteral("cmdBrowse"), QStringLiteral("Browse")},
        {QStringLiteral("txtCaption"), QStringLiteral("Caption")},
        {QStringLiteral("cmdOK"), QStringLiteral("OK")},
        {QStringLiteral("cmdCancel"), QStringLiteral("Cancel")},
    };
    withAddProgramDialog([] { frmMaint::showModal(); },
                         [&](frmMaint &dialog) {
                             const QList<FocusStop> stops = focusStops(dialog);
                             EXPECT_EQ(stops, expected);
                             for (const FocusStop &stop : stops)
                                 EXPECT_FALSE(stop.accessibleName.isEmpty())
                                     << qPrintable(stop.objectName);
                             // The labels name their boxes, and their access keys would go there.
                             EXPECT_EQ(dialog.lblLabel[0]->buddy(), dialog.txtProgram);
                             EXPECT_EQ(dialog.lblLabel[1]->buddy(), dialog.txtCaption);

                             // The keyboard follows the same order, from the program box on and
                             // round again.
                             dialog.activateWindow();
                             ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                             QStringList reached;
                             for (qsizetype i = 0; i <= expected.size(); ++i) {
                                 QWidget *focus = QApplication::focusWidget();
                                 ASSERT_NE(focus, nullptr);
                                 reached.append(focus->objectName());
                                 QTest::keyClick(focus, Qt::Key_Tab);
                             }
                             QStringList order;
                             for (const FocusStop &stop : expected)
                                 order.append(stop.objectName);
                             order.append(order.constFirst());
                             EXPECT_EQ(reached, order);
                             dialog.cmdCancel->click();
                         });
}

} // namespace
} // namespace quelvar::test
