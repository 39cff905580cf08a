// The open-file dialog stand-in: the filter's translation, the dialog's set-up, and ShowOpen
// through the seam.

#include "windowstest.h"

#include "platform/error.h"
#include "platform/filedialog.h"

#include <QFileDialog>

namespace quelvar::test {
namespace {

using platform::CommonDialog;

TEST(WindowsFileDialog, FiltersBecomeQtNameFilters)
{
    struct Case
    {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*"),
         {QStringLiteral("Programs (*.exe)"), QStringLiteral("All Files (*)")}},
        {QStringLiteral("Scripts|*.sh;*.py"), {QStringLiteral("Scripts (*.sh *.py)")}},
        {QStringLiteral("Text (*.txt)|*.txt|Dangling"), {QStringLiteral("Text (*.txt)")}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::qtNameFilters(c.filter), c.expected) << qPrintable(c.filter);
}

TEST(WindowsFileDialog, FlagsAndSettingsSetUpQtsDialog)
{
    CommonDialog settings;
    settings.Filter = QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*");
    settings.DialogTitle = QStringLiteral("Choose Program");
    settings.Flags = 528388;

    struct Case
    {
        int filterIndex;
        QString selected;
    };
    for (const Case &c : {Case{1, QStringLiteral("Programs (*.exe)")},
                          Case{2, QStringLiteral("All Files (*)")},
                          Case{0, QStringLiteral("Programs (*.exe)")},
                          Case{7, QStringLiteral("Programs (*.exe)")}}) {
        settings.FilterIndex = c.filterIndex;
        QFileDialog dialog;
        platform::configureFileDialog(dialog, settings);
        EXPECT_EQ(dialog.selectedNameFilter(), c.selected) << c.filterIndex;
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Program"));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly));
    }

    settings.Flags = platform::cdlOFNExplorer;
    QFileDialog anyFile;
    platform::configureFileDialog(anyFile, settings);
    EXPECT_EQ(anyFile.fileMode(), QFileDialog::AnyFile);
}

TEST(WindowsFileDialog, ShowOpenGivesFullPathAndTitleAndRaisesOnCancel)
{
    FileDialogStub stub;
    CommonDialog dialog;
    dialog.CancelError = true;
    stub.answer = [] {
        return QStringLiteral("/opt/tools/my.tool.exe");
    };
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, QStringLiteral("/opt/tools/my.tool.exe"));
    EXPECT_EQ(dialog.FileTitle, QStringLiteral("my.tool.exe"));

    stub.answer = [] {
        return std::nullopt;
    };
    try {
        dialog.ShowOpen();
        ADD_FAILURE() << "cancel raised nothing";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), 32755);
        EXPECT_EQ(error.description(), QStringLiteral("Cancel was selected."));
    }
    EXPECT_EQ(dialog.FileName, QStringLiteral("/opt/tools/my.tool.exe"));

    dialog.CancelError = false;
    EXPECT_NO_THROW(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/opt/tools/my.tool.exe"));
    EXPECT_EQ(stub.requests.size(), 3);
}

} // namespace
} // namespace quelvar::test
