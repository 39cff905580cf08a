// The other end's objects as proxies (automation/hostproxies.h): what they take from a reply.

#include "linkpair.h"
#include "support/callbackhandler.h"
#include "support/qtprinters.h"
#include "support/raised.h"

#include "automation/hostobjects.h"
#include "automation/protocol.h"

#include <gtest/gtest.h>

using namespace quelvar;
using automation::Link;
using test::raised;

namespace {

using Handler = test::CallbackHandler;

using HostProxiesTest = test::LinkPairTest;

// The host's operations that give an object must give one of the kind asked for: the add-in's
// proxy raises 91 for Nothing and 13 for anything else, before anything uses the reply.
TEST_F(HostProxiesTest, AHostReplyThatIsNoObjectOfTheKindAskedForRaisesInTheProxy)
{
    // One of the add-in's own objects that is no menu line: a click handler.
    const QDBusObjectPath handlerPath = pair.onAddIn(
        [](Link &link) { return automation::reference(link, std::make_shared<Handler>([] {})); });

    // A host whose every operation that gives an object answers reply.
    QVariantList reply;
    const QString hostPath = QStringLiteral("/host/answers");
    auto servant
        = std::make_unique<automation::Servant>(automation::LocalObject{},
                                                QStringList{automation::kHostApplicationInterface,
                                                            automation::kHostMenuInterface,
                                                            automation::kHostMenuItemsInterface});
    for (const char *member : {"AddInMenu", "MenuItems"})
        servant->add(member, {QString(), [&reply](const QVariantList &) {
                                  return reply;
                              }});
    for (const char *member : {"AddLine", "AddMenu"})
        servant->add(member, {"s", [&reply](const QVariantList &) {
                                  return reply;
                              }});
    pair.host().exportAt(hostPath, std::move(servant));

    using Operation = std::function<void(Link &)>;
    const auto path = QDBusObjectPath(hostPath);
    const Operation addInMenu = [path](Link &link) {
        automation::object<host::HostApplication>(link, path)->addInMenu();
    };
    const Operation menuItems = [path](Link &link) {
        automation::object<host::HostMenu>(link, path)->menuItems();
    };
    const Operation addLine = [path](Link &link) {
        automation::object<host::HostMenuItems>(link, path)->addLine("Line");
    };
    const Operation addMenu = [path](Link &link) {
        automation::object<host::HostMenuItems>(link, path)->addMenu("Menu");
    };
    // A path of the host's own cannot be told apart: the line fails at its first use.
    const Operation addLineAndConnect = [path](Link &link) {
        automation::object<host::HostMenuItems>(link, path)
            ->addLine("Line")
            ->connectEvents(std::make_shared<Handler>([] {}));
    };
    const QVariant hostsItems = QVariant::fromValue(path);
    const QVariant nothing = QVariant::fromValue(QDBusObjectPath("/"));
    const QVariant handler = QVariant::fromValue(handlerPath);
    struct Case
    {
        const char *what;
        Operation operation;
        QVariantList reply;
        int number;
    };
    const Case cases[] = {
        {"AddInMenu gives Nothing", addInMenu, {nothing}, platform::ObjectNotSet},
        {"MenuItems gives Nothing", menuItems, {nothing}, platform::ObjectNotSet},
        {"AddLine gives Nothing", addLine, {nothing}, platform::ObjectNotSet},
        {"AddMenu gives Nothing", addMenu, {nothing}, platform::ObjectNotSet},
        {"AddLine gives no value", addLine, {}, platform::ObjectNotSet},
        {"AddLine gives a string", addLine, {QString("/host/1")}, automation::TypeMismatch},
        {"AddLine gives a number", addLine, {7}, automation::TypeMismatch},
        {"AddLine gives two objects", addLine, {handler, handler}, automation::TypeMismatch},
        {"AddLine gives the add-in's handler", addLine, {handler}, automation::TypeMismatch},
        {"AddMenu gives the add-in's handler", addMenu, {handler}, automation::TypeMismatch},
        {"MenuItems gives the add-in's handler", menuItems, {handler}, automation::TypeMismatch},
        {"AddLine gives the host's items",
         addLineAndConnect,
         {hostsItems},
         automation::NotSupported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reply = c.reply;
        const auto error
            = pair.onAddIn([&](Link &link) { return raised([&] { c.operation(link); }); });
        EXPECT_EQ(error ? error->number() : 0, c.number);
    }
    // Nothing is named as what it is.
    reply = {nothing};
    const auto error = pair.onAddIn([&](Link &link) { return raised([&] { addLine(link); }); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(),
              "Object variable or With block variable not set: the host's AddLine gave Nothing");
}

} // namespace
