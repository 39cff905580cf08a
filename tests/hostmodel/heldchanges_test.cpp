// A menu the user has open changes in one piece: an add-in's rebuild of its submenu, one call a
// line, shows the old lines until the run ends and then the new ones, never some of each.

#include "hostmodel/heldchanges.h"
#include "hostmodel/hostmodel.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace quelvar;

namespace {

// The host's add-in menu with an add-in's submenu of two lines, built through the model.
class HeldChangesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lines.clear();
        submenu = application->addInMenu()->menuItems()->addMenu(QStringLiteral("Quelvar"));
        items = submenu->menuItems();
        for (const char *caption : {"Apple", "<&About Quelvar...>"})
            lines.append(items->addLine(QString::fromLatin1(caption)));
    }

    QMenu *shownSubmenu() const
    {
        return std::dynamic_pointer_cast<hostmodel::ModelMenu>(submenu)->menu();
    }

    // What the user sees of the submenu.
    QStringList seen() const { return hostmodel::describeMenu(&addIns).mid(1); }

    // The add-in's rebuild: every line taken away, three added.
    void rebuild()
    {
        for (const auto &line : std::exchange(lines, {}))
            items->remove(line);
        for (const char *caption : {"Apple", "Banana", "<&About Quelvar...>"})
            lines.append(items->addLine(QString::fromLatin1(caption)));
    }

    QMenu addIns;
    std::shared_ptr<hostmodel::ModelApplication> application
        = std::make_shared<hostmodel::ModelApplication>(&addIns);
    std::shared_ptr<host::HostMenu> submenu;
    std::shared_ptr<host::HostMenuItems> items;
    QList<std::shared_ptr<host::HostMenuLine>> lines;

    const QStringList before{QStringLiteral("1.1 Apple"),
                             QStringLiteral("1.2 <&About Quelvar...>")};
    const QStringList after{QStringLiteral("1.1 Apple"),
                            QStringLiteral("1.2 Banana"),
                            QStringLiteral("1.3 <&About Quelvar...>")};
};

TEST_F(HeldChangesTest, AClosedMenuChangesAtOnce)
{
    items->remove(lines.takeFirst());
    EXPECT_EQ(seen(), QStringList{QStringLiteral("1.1 <&About Quelvar...>")});
    rebuild();
    EXPECT_EQ(seen(), after);
}

TEST_F(HeldChangesTest, AnOpenMenuShowsTheOldLinesUntilTheRunEndsThenTheNewOnes)
{
    struct Case
    {
        const char *runEnds;
        std::function<void(QMenu &)> end;
        bool waitsForIt;
    };
    const Case cases[] = {
        {"the add-in says so", [](QMenu &) { hostmodel::applyHeldMenuChanges(); }, false},
        {"the menu closes", [](QMenu &menu) { menu.hide(); }, false},
        {"the longest hold passed", [](QMenu &) {}, true},
    };
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.runEnds);
        QMenu *menu = shownSubmenu();
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        rebuild();
        EXPECT_EQ(seen(), before) << "the open menu changed in the run";
        // The add-in sees its own calls done: the count and what it may remove.
        EXPECT_EQ(items->count(), 3);
        expected.end(*menu);
        if (expected.waitsForIt)
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return seen() == after; }, hostmodel::kLongestHoldMs * 20));
        EXPECT_EQ(seen(), after);
        // The next case builds its submenu afresh.
        menu->hide();
        addIns.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetUp();
    }
}

} // namespace
