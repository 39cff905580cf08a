// What assistive technology reads of the programs window and the about box.

#include "accessibletest.h"
#include "windowstest.h"

#include "store/programstore.h"
#include "windows/frmquelvar.h"
#include "windows/frmstdaboutbox.h"

#include <QListWidget>
#include <QPushButton>

#include <map>

namespace quelvar::test {
namespace {

using windows::frmQuelvar;
using windows::frmStdAboutBox;

class WindowsAccessibility : public WindowsTest
{
};

// Every control of window that takes the focus, by object name, with the name it is read by.
std::map<QString, QString> focusableNames(const QWidget &window)
{
    std::map<QString, QString> names;
    for (QWidget *widget : focusableWidgets(window))
        names[widget->objectName()] = accessibleName(widget);
    return names;
}

TEST_F(WindowsAccessibility, ProgramsWindowControlsAreNamed)
{
    store::saveProgram({QStringLiteral("Editor"), QStringLiteral("/bin/true")});
    connectHost();
    clickMenuLine(maintenanceLine());
    ASSERT_NE(frmQuelvar::loaded(), nullptr);
    const std::map<QString, QString> expected{
        {QStringLiteral("lstPrograms"), QStringLiteral("Programs")},
        {QStringLiteral("cmdNew"), QStringLiteral("New...")},
        {QStringLiteral("cmdDelete"), QStringLiteral("Delete")},
        {QStringLiteral("cmdClose"), QStringLiteral("Close")},
    };
    EXPECT_EQ(focusableNames(*frmQuelvar::loaded()), expected);
}

TEST_F(WindowsAccessibility, AboutBoxControlsAreNamedAndItsLabelsReadTheirTexts)
{
    connectHost();
    clickMenuLine(aboutLine());
    frmStdAboutBox *about = frmStdAboutBox::loaded();
    ASSERT_NE(about, nullptr);
    // The copyright takes the focus too, so that its contact lines are reached by keyboard.
    const std::map<QString, QString> expected{
        {QStringLiteral("cmdOK"), QStringLiteral("OK")},
        {QStringLiteral("lblCopyright"), about->lblCopyright->text()}};
    EXPECT_EQ(focusableNames(*about), expected);
    for (windows::FormLabel *label :
         {about->lblApp, about->lblVersion, about->lblComments, about->lblCopyright}) {
        SCOPED_TRACE(qPrintable(label->objectName()));
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_EQ(accessibleName(label), label->text());
    }
    // The contact text is read as it is shown.
    click(about->lblCopyright);
    EXPECT_EQ(accessibleName(about->lblComments), about->lblComments->text());
}

} // namespace
} // namespace quelvar::test
