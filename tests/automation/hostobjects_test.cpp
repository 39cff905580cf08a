// References on the link (automation/hostobjects.h): an object passed and passed back is the
// object itself, one proxy per path, and each export goes once its references are given back.

#include "linkpair.h"
#include "support/callbackhandler.h"
#include "support/patience.h"
#include "support/qtprinters.h"

#include "automation/hostobjects.h"
#include "hostmodel/hostmodel.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace quelvar;
using automation::Link;
using platform::Error;

namespace {

using Handler = test::CallbackHandler;

using HostObjectsTest = test::LinkPairTest;

// The add-in builds a submenu in the host's real menu through proxies; what it passes back (a
// line to remove) reaches the host as the host's own object, and what each end releases is
// dropped by the other.
TEST_F(HostObjectsTest, ReferencesComeBackAsTheObjectItselfAndReleasedExportsAreDropped)
{
    QMenu addInMenu;
    const auto application = std::make_shared<hostmodel::ModelApplication>(&addInMenu);
    const QDBusObjectPath applicationPath = automation::reference(pair.host(), application);

    // The add-in's state lives on its own thread between jobs.
    struct AddInState
    {
        std::shared_ptr<host::HostMenu> submenu;
        std::shared_ptr<host::HostMenuItems> items;
        std::shared_ptr<host::HostMenuLine> first;
        std::shared_ptr<host::HostMenuLine> second;
        qint32 connectionId = 0;
    };
    auto state = std::make_shared<AddInState>();
    std::atomic<int> clicks = 0;

    pair.onAddIn([&](Link &link) {
        const auto host = automation::object<host::HostApplication>(link, applicationPath);
        state->submenu = host->addInMenu()->menuItems()->addMenu("Quelvar");
        state->items = state->submenu->menuItems();
        state->first = state->items->addLine("&First");
        state->second = state->items->addLine("&Second");
        state->connectionId
            = state->first->connectEvents(std::make_shared<Handler>([&] { ++clicks; }));
        // The same host object asked for twice is one proxy.
        EXPECT_EQ(host->addInMenu(), host->addInMenu());
    });
    EXPECT_EQ(hostmodel::describeMenu(&addInMenu),
              QStringList({"1 Quelvar", "1.1 &First", "1.2 &Second"}));

    QAction *first = hostmodel::actionAt(&addInMenu, "1.1");
    ASSERT_TRUE(first);
    ASSERT_EQ(hostmodel::connectedHandlers(first).size(), 1);
    std::optional<QList<Error>> clickErrors;
    hostmodel::clickLine(first, [&](const QList<Error> &errors) { clickErrors = errors; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return clickErrors.has_value(); }, test::kPatienceMs));
    EXPECT_TRUE(clickErrors->isEmpty());
    EXPECT_EQ(clicks, 1);

    // remove() only takes the host's own entries: the line comes back as itself.
    pair.onAddIn([&](Link &) {
        state->first->disconnectEvents(state->connectionId);
        state->items->remove(state->first);
    });
    EXPECT_EQ(hostmodel::describeMenu(&addInMenu), QStringList({"1 Quelvar", "1.1 &Second"}));
    // The host dropped the handler when it was disconnected, and the add-in its export.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pair.onAddIn([](Link &link) { return link.exportCount(); }) == 0; },
        test::kPatienceMs));

    EXPECT_GT(pair.host().exportCount(), 0);
    pair.onAddIn([&](Link &) { state.reset(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return pair.host().exportCount() == 0; }, test::kPatienceMs))
        << pair.host().exportCount() << " exports left";
    // Dropped: the host holds its application alone again.
    EXPECT_EQ(application.use_count(), 1);
}

} // namespace
