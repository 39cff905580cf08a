// quelvar --add from a terminal while the add-in's own add-program dialog saves: every save of
// either reports success and lands. The dialog runs in-process; the adds are real processes.

#include "faultfixture.h"

#include "support/hostsession.h"
#include "support/patience.h"
#include "windows/windowstest.h"

#include "support/isolation.h"

#include "windows/frmmaint.h"

#include <QLineEdit>
#include <QPushButton>

#include <QProcess>

#include <algorithm>
#include <memory>
#include <vector>

namespace quelvar::test {
namespace {

using windows::frmMaint;

class FaultConcurrentAdds : public WindowsTest
{
};

TEST_F(FaultConcurrentAdds, QuelvarAddBesideTheAddProgramDialogLosesNothing)
{
    constexpr int kTerminals = 3;
    constexpr int kAddsEach = 10;
    constexpr int kDialogSaves = 15;
    const QString program = existingProgram();

    // Each terminal adds its programs one after the other, as a user's loop would.
    std::vector<std::unique_ptr<QProcess>> terminals;
    for (int t = 0; t < kTerminals; ++t) {
        terminals.push_back(std::make_unique<QProcess>());
        terminals.back()->start(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("for i in $(seq 1 %1); do \"$0\" --add "
                                                "\"Terminal %2 $i\" \"$1\" || exit 1; done")
                                     .arg(kAddsEach)
                                     .arg(t),
                                 builtProgram(QStringLiteral("quelvar")),
                                 program});
    }
    const auto terminalsRun = [&terminals] {
        return std::any_of(terminals.cbegin(), terminals.cend(), [](const auto &terminal) {
            return terminal->state() != QProcess::NotRunning;
        });
    };
    // The dialog saves for as long as the terminals add, so that their saves meet.
    QStringList expected;
    for (int i = 1; i <= kDialogSaves || terminalsRun(); ++i) {
        const QString caption = QStringLiteral("Dialog %1").arg(i);
        expected.append(caption);
        whileModal([] { frmMaint::showModal(); },
                   [&] {
                       frmMaint *dialog = frmMaint::loaded();
                       ASSERT_NE(dialog, nullptr);
                       typeInto(dialog->txtProgram, program);
                       typeInto(dialog->txtCaption, caption);
                       click(dialog->cmdOK);
                   });
        flushUnloadedWindows();
        EXPECT_EQ(takeMessages(), QStringList()) << "save " << i;
    }
    for (auto &terminal : terminals) {
        // The dialog's event loops may have seen it end already.
        ASSERT_TRUE(terminal->state() == QProcess::NotRunning
                    || terminal->waitForFinished(kPatienceMs))
            << "a terminal did not finish";
        EXPECT_EQ(terminal->exitCode(), 0) << terminal->readAllStandardError().toStdString();
    }
    for (int t = 0; t < kTerminals; ++t) {
        for (int i = 1; i <= kAddsEach; ++i)
            expected.append(QStringLiteral("Terminal %1 %2").arg(t).arg(i));
    }

    QStringList stored;
    for (const store::ProgramEntry &entry :
         store::readAllPrograms().value_or(QList<store::ProgramEntry>())) {
        stored.append(entry.caption);
        EXPECT_EQ(entry.command, program);
    }
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored, expected);
}

} // namespace
} // namespace quelvar::test
