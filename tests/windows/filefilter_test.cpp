// The platform's file filter read into Qt's name filters.

#include "filedialogtest.h"
#include "windowstest.h"

#include "platform/error.h"
#include "toolkit/filedialog.h"

#include "support/isolation.h"
#include "support/otheruser.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <optional>

#include <unistd.h>

namespace quelvar::test {
namespace {

using toolkit::CommonDialog;

TEST(FileFilter, FiltersBecomeQtNameFilters)
{
    struct Case
    {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        // "*.exe" is the files this user may run, whatever their names: Qt's name filter lets
        // every name through and the dialog's proxy decides.
        {QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*"),
         {QStringLiteral("Programs (*)"), QStringLiteral("All Files (*)")}},
        {QStringLiteral("Tools|*.EXE;*.sh"), {QStringLiteral("Tools (*)")}},
        {QStringLiteral("Scripts|*.sh;*.py"), {QStringLiteral("Scripts (*.sh *.py)")}},
        {QStringLiteral("Text (*.txt)|*.txt|Dangling"), {QStringLiteral("Text (*.txt)")}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolkit::qtNameFilters(c.filter), c.expected) << qPrintable(c.filter);
}

} // namespace
} // namespace quelvar::test
