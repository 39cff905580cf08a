// The host objects as the other end calls them (automation/hostservants.h), with a real menu.

#include "linkpair.h"
#include "support/callbackhandler.h"
#include "support/qtprinters.h"
#include "support/waitforcompletion.h"

#include "automation/hostobjects.h"
#include "automation/hostproxies.h"
#include "hostmodel/hostmodel.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace quelvar;
using automation::Link;

namespace {

using Handler = test::CallbackHandler;

using HostServantsTest = test::LinkPairTest;

// The host's call into the add-in waits without blocking, so the add-in's calls back into the
// host are served meanwhile: the shape of ConnectAddIn.
TEST_F(HostServantsTest, AServedCallThatCallsBackIntoTheHostCompletes)
{
    QMenu addInMenu;
    const auto application = std::make_shared<hostmodel::ModelApplication>(&addInMenu);
    const QDBusObjectPath applicationPath = automation::reference(pair.host(), application);
    const QDBusObjectPath builderPath = pair.onAddIn([&](Link &link) {
        const auto host = automation::object<host::HostApplication>(link, applicationPath);
        return automation::reference(
            link, std::make_shared<Handler>([host] {
                const auto items = host->addInMenu()->menuItems()->addMenu("Built")->menuItems();
                for (int i = 1; i <= 50; ++i)
                    items->addLine(QString("Line %1").arg(i));
            }));
    });
    const auto builder = std::dynamic_pointer_cast<automation::RemoteClickHandler>(
        automation::object<host::ClickHandler>(pair.host(), builderPath));
    ASSERT_TRUE(builder);
    EXPECT_FALSE(test::waitForCompletion(
        [&](automation::Completion done) { builder->afterClickAsync(std::move(done)); }));
    const QStringList rows = hostmodel::describeMenu(&addInMenu);
    ASSERT_EQ(rows.size(), 51);
    EXPECT_EQ(rows.last(), "1.50 Line 50");
}

} // namespace
