// The host's Add-In Manager loads and unloads Quelvar: its submenu, VB.INI and its process; and a
// Quelvar installed for every user is offered there before its user ever ran it.

#include "journey.h"

#include "automation/classregistry.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/scopedvariable.h"

#include <QDir>
#include <QFile>

#include <QTest>

namespace quelvar::journeys {

namespace {

enum class Toggle { ClickTheBox, Space };

struct ManagerCase
{
    const char *name;
    Toggle toggle;
};

inline void PrintTo(const ManagerCase &c, std::ostream *os)
{
    *os << c.name;
}

// The check box of the manager's first row. The list fills the middle of the dialog: its white
// viewport starts right of the frame line found there, and its top lies below the same frame
// colour higher up; the box sits at the left of the first row.
std::optional<QPoint> firstCheckBox(const WindowId &manager)
{
    const QImage image = picture(manager);
    const QRgb white = qRgb(255, 255, 255);
    const int middle = image.height() / 2;
    int left = 1;
    while (left < image.width() && image.pixel(left, middle) != white)
        ++left;
    if (left >= image.width())
        return std::nullopt;
    const QRgb frame = image.pixel(left - 1, middle);
    int top = middle;
    while (top > 0 && image.pixel(left, top - 1) != frame)
        --top;
    if (top == 0)
        return std::nullopt;
    return QPoint(left + 10, top + 9);
}

} // namespace

class AddInManagerJourney : public Journey, public testing::WithParamInterface<ManagerCase>
{
protected:
    // Opens the manager, toggles Quelvar's row (the only one) and presses Enter for OK.
    void toggleQuelvar()
    {
        const std::optional<WindowId> manager = openAddInManager();
        ASSERT_TRUE(manager) << "the Add-In Manager did not open";
        if (GetParam().toggle == Toggle::Space) {
            key(QStringLiteral("space"));
        } else {
            std::optional<QPoint> box;
            // Looked for until the dialog has painted itself.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (box = firstCheckBox(*manager)).has_value(); },
                                        kWaitMs))
                << "no list in the Add-In Manager";
            click(*manager, *box);
        }
        key(QStringLiteral("Return"));
        ASSERT_TRUE(waitForNoWindow(kManagerTitle)) << "OK did not close the Add-In Manager";
    }
};

TEST_P(AddInManagerJourney, CheckingLoadsQuelvarAndUncheckingUnloadsIt)
{
    ASSERT_EQ(hostIniValue(), QStringLiteral("0"));
    ASSERT_NO_FATAL_FAILURE(startHost(false));
    EXPECT_EQ(addInsMenuLines(), 1) << "only the Add-In Manager line before loading";

    ASSERT_NO_FATAL_FAILURE(toggleQuelvar());
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2) << "Maintenance and About in the new submenu";
    EXPECT_EQ(addInsMenuLines(), 2);
    EXPECT_EQ(hostIniValue(), QStringLiteral("1"));
    EXPECT_EQ(addInProcesses().size(), 1);

    ASSERT_NO_FATAL_FAILURE(toggleQuelvar());
    ASSERT_TRUE(waitForExitStatuses(1)) << "the add-in's process did not end";
    EXPECT_TRUE(addInProcesses().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return addInsMenuLines() == 1; }, kWaitMs))
        << "the Quelvar submenu stayed";
    EXPECT_EQ(hostIniValue(), QStringLiteral("0"));
}

// A first run: no entry in VB.INI and no record of the user's own, only the one an installed
// package keeps in a folder of XDG_DATA_DIRS. The manager offers Quelvar; checking it loads it and
// writes its entry.
TEST_P(AddInManagerJourney, AnInstalledQuelvarIsOfferedBeforeItsUserEverRanIt)
{
    const QString installed = QDir(test::scratchFolder()).filePath(QStringLiteral("usr-share"));
    const QString userRecord
        = QDir(automation::classRegistryFolder())
              .filePath(QLatin1String(test::kQuelvarProgId) + QStringLiteral(".ini"));
    const QString installedFolder = QDir(installed).filePath(QStringLiteral("quelvar/classes"));
    ASSERT_TRUE(QDir().mkpath(installedFolder));
    ASSERT_TRUE(QFile::rename(userRecord,
                              QDir(installedFolder).filePath(QFileInfo(userRecord).fileName())));
    ASSERT_TRUE(QFile::remove(QDir(test::windowsFolder()).filePath(QStringLiteral("VB.INI"))));
    const test::ScopedVariable dataDirs("XDG_DATA_DIRS", QFile::encodeName(installed));
    ASSERT_TRUE(automation::findClass(QLatin1String(test::kQuelvarProgId)))
        << "the installed record is not found";

    ASSERT_NO_FATAL_FAILURE(startHost(false));
    EXPECT_EQ(addInsMenuLines(), 1);
    ASSERT_NO_FATAL_FAILURE(toggleQuelvar());
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2) << "Maintenance and About in the new submenu";
    EXPECT_EQ(hostIniValue(), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(userRecord)) << "the host wrote a record of the user's";
}

INSTANTIATE_TEST_SUITE_P(,
                         AddInManagerJourney,
                         testing::Values(ManagerCase{"Mouse", Toggle::ClickTheBox},
                                         ManagerCase{"KeyboardOnly", Toggle::Space}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace quelvar::journeys
