// The link between the two ends in one process: errors both ways, references that come back as
// the object itself, the release of exports, calls for objects that are gone, calls back into the
// host from a served call, and the link's end.

#include "linkpair.h"
#include "support/callbackhandler.h"
#include "support/patience.h"
#include "support/qtprinters.h"
#include "support/raised.h"

#include "automation/hostobjects.h"
#include "automation/protocol.h"
#include "hostmodel/hostmodel.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace quelvar;
using automation::Link;
using automation::Outcome;
using platform::Error;
using test::raised;

namespace {

// Host menu items whose every operation raises what raise raises.
class RaisingItems : public host::HostMenuItems
{
public:
    explicit RaisingItems(std::function<void()> raise)
        : m_raise(std::move(raise))
    {}
    qint32 count() override
    {
        m_raise();
        return 0;
    }
    std::shared_ptr<host::HostMenuLine> addLine(const QString &) override
    {
        m_raise();
        return nullptr;
    }
    std::shared_ptr<host::HostMenu> addMenu(const QString &) override
    {
        m_raise();
        return nullptr;
    }
    void remove(const std::shared_ptr<host::HostMenuEntry> &) override { m_raise(); }

private:
    std::function<void()> m_raise;
};

using Handler = test::CallbackHandler;

// Waits for an asynchronous call's outcome.
Outcome outcomeOf(const std::function<void(automation::Completion)> &start)
{
    bool done = false;
    Outcome outcome;
    start([&](const Outcome &result) {
        outcome = result;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, test::kPatienceMs));
    return outcome;
}

class LinkTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pair.isUp()); }

    test::LinkPair pair;
};

TEST_F(LinkTest, AnErrorRaisedInAServedCallArrivesWithItsNumberAndDescription)
{
    struct Case
    {
        std::function<void()> raise;
        int number;
        QString description;
    };
    const Case cases[] = {
        {[] { throw Error(platform::SubscriptOutOfRange); }, 9, "Subscript out of range"},
        {[] { throw Error(440, "The host failed at call 3 (count)"); },
         440,
         "The host failed at call 3 (count)"},
        {[] { throw Error(-2147417848, "negative numbers travel too"); },
         -2147417848,
         "negative numbers travel too"},
        {[] { throw Error(32755, QString()); }, 32755, QString()},
        {[] { throw std::runtime_error("not an Error"); }, 440, "Automation error: not an Error"},
        {[] { throw 42; }, 440, "Automation error"},
    };
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.description.toStdString());
        const auto items = std::make_shared<RaisingItems>(expected.raise);
        const QDBusObjectPath path = automation::reference(pair.host(), items);
        const auto error = pair.onAddIn([&](Link &link) {
            const auto proxy = automation::object<host::HostMenuItems>(link, path);
            return raised([&] { proxy->count(); });
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), expected.number);
        EXPECT_EQ(error->description(), expected.description);
    }

    // And from the add-in's end to the host's, for a call the host made without waiting.
    const QDBusObjectPath handlerPath = pair.onAddIn([](Link &link) {
        return automation::reference(link, std::make_shared<Handler>([] {
                                         throw Error(53, "File not found: /no/such/program");
                                     }));
    });
    const auto handler = std::dynamic_pointer_cast<automation::RemoteClickHandler>(
        automation::object<host::ClickHandler>(pair.host(), handlerPath));
    ASSERT_TRUE(handler);
    const Outcome outcome = outcomeOf(
        [&](automation::Completion done) { handler->afterClickAsync(std::move(done)); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->number(), 53);
    EXPECT_EQ(outcome->description(), "File not found: /no/such/program");
}

// A run of the add-in's calls (one event of its own) ends with one Settled, which the host gets
// after the run's last call and never between two of them.
TEST_F(LinkTest, TheAddInsEndTellsTheEndOfEachRunOfCallsOnce)
{
    QSignalSpy settled(&pair.host(), &Link::settled);
    QList<int> settledAtCalls;
    const auto items
        = std::make_shared<RaisingItems>([&] { settledAtCalls.append(int(settled.count())); });
    for (int run = 1; run <= 2; ++run) {
        const QDBusObjectPath path = automation::reference(pair.host(), items);
        pair.onAddIn([&](Link &link) {
            const auto proxy = automation::object<host::HostMenuItems>(link, path);
            for (int call = 0; call < 3; ++call)
                proxy->count();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return settled.count() == run; }, test::kPatienceMs));
    }
    EXPECT_EQ(settledAtCalls, (QList<int>{0, 0, 0, 1, 1, 1}));
    // An add-in idle in its event loop says nothing more.
    QTest::qWait(100);
    EXPECT_EQ(settled.count(), 2);
}

// The add-in builds a submenu in the host's real menu through proxies; what it passes back (a
// line to remove) reaches the host as the host's own object, and what each end releases is
// dropped by the other.
TEST_F(LinkTest, ReferencesComeBackAsTheObjectItselfAndReleasedExportsAreDropped)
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

TEST_F(LinkTest, CallsForObjectsThatAreGoneGetAnErrorReplyAndTheLinkGoesOn)
{
    const auto items = std::make_shared<RaisingItems>([] {});
    const QDBusObjectPath released = automation::reference(pair.host(), items);
    pair.onAddIn(
        [&](Link &link) { automation::object<host::HostMenuItems>(link, released).reset(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pair.host().exportCount() == 0; }, test::kPatienceMs));

    for (const QString &path :
         {released.path(), QString("/host/999"), QString("/host"), QString("/elsewhere")}) {
        SCOPED_TRACE(path.toStdString());
        const auto error = pair.onAddIn([&](Link &link) {
            return raised([&] { link.call(QDBusObjectPath(path), QString(), "Count"); });
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), automation::AutomationFailure);
        EXPECT_EQ(error->description(), automation::objectDisconnected().description());
    }

    bool answered = false;
    Outcome outcome;
    pair.host().callAsync(QDBusObjectPath("/addin/77"),
                          QString(),
                          "AfterClick",
                          {},
                          [&](const Outcome &result, const QVariantList &) {
                              outcome = result;
                              answered = true;
                          });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, test::kPatienceMs));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->number(), automation::AutomationFailure);

    // Both ends still serve.
    const QDBusObjectPath live
        = automation::reference(pair.host(), std::make_shared<RaisingItems>([] {}));
    EXPECT_FALSE(pair.onAddIn([&](Link &link) {
        return raised([&] { automation::object<host::HostMenuItems>(link, live)->count(); });
    }));
}

// A peer can give back only the references it was given: any other count is refused and the
// export stays, one-way as a Release is sent or asked for a reply.
TEST_F(LinkTest, AReleaseOfACountThatCannotBeRightIsRefusedAndTheExportStays)
{
    const QDBusObjectPath given
        = automation::reference(pair.host(), std::make_shared<RaisingItems>([] {}));
    const QString objectInterface = QLatin1String(automation::kObjectInterface);
    const auto countOf = [&](Link &link) {
        return raised([&] { link.call(given, QString(), "Count"); });
    };

    for (const int count : {std::numeric_limits<int>::min(), -1, 0, 2}) {
        SCOPED_TRACE(count);
        const auto error = pair.onAddIn([&](Link &link) {
            link.notify(given, objectInterface, automation::operation::kRelease, {count});
            // Served in order: the release has been dealt with when this answers.
            EXPECT_FALSE(countOf(link));
            return raised([&] {
                link.call(given, objectInterface, automation::operation::kRelease, {count});
            });
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), platform::InvalidProcedureCall);
        EXPECT_EQ(error->description(),
                  QStringLiteral("Release(%1) of %2, which holds 1 references")
                      .arg(count)
                      .arg(given.path()));
        EXPECT_EQ(pair.host().exportCount(), 1);
    }

    // The one reference given still goes back as it should.
    EXPECT_FALSE(pair.onAddIn([&](Link &link) {
        return raised(
            [&] { link.call(given, objectInterface, automation::operation::kRelease, {1}); });
    }));
    EXPECT_EQ(pair.host().exportCount(), 0);
    EXPECT_TRUE(pair.onAddIn(countOf));
}

TEST_F(LinkTest, CallsThatDoNotFitTheOperationGetTheirErrors)
{
    const QDBusObjectPath items
        = automation::reference(pair.host(), std::make_shared<RaisingItems>([] {}));
    struct Case
    {
        QString interface;
        QString member;
        QVariantList arguments;
        int number;
    };
    const Case cases[] = {
        {{}, "NoSuchOperation", {}, automation::NotSupported},
        {"org.quelvar.Automation.HostMenuLine", "Count", {}, automation::NotSupported},
        {{}, "AddLine", {}, automation::WrongArguments},
        {{}, "AddLine", {QString("a"), QString("b")}, automation::WrongArguments},
        {{}, "AddLine", {42}, automation::TypeMismatch},
        {"org.quelvar.Automation.HostMenuItems", "Count", {}, 0},
    };
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.member.toStdString());
        const auto error = pair.onAddIn([&](Link &link) {
            return raised(
                [&] { link.call(items, expected.interface, expected.member, expected.arguments); });
        });
        EXPECT_EQ(error ? error->number() : 0, expected.number);
    }
}

// The host's call into the add-in waits without blocking, so the add-in's calls back into the
// host are served meanwhile: the shape of ConnectAddIn.
TEST_F(LinkTest, AServedCallThatCallsBackIntoTheHostCompletes)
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
    EXPECT_FALSE(
        outcomeOf([&](automation::Completion done) { builder->afterClickAsync(std::move(done)); }));
    const QStringList rows = hostmodel::describeMenu(&addInMenu);
    ASSERT_EQ(rows.size(), 51);
    EXPECT_EQ(rows.last(), "1.50 Line 50");
}

TEST_F(LinkTest, WhenTheLinkEndsPendingAndLaterCallsFailAndBothEndsKnow)
{
    // A handler that ends the link before it answers: the host's pending call cannot get a reply.
    const QDBusObjectPath closerPath = pair.onAddIn([](Link &link) {
        return automation::reference(link, std::make_shared<Handler>([&link] { link.close(); }));
    });
    bool hostSawTheEnd = false;
    QObject::connect(&pair.host(), &Link::ended, [&] { hostSawTheEnd = true; });
    const auto closer = std::dynamic_pointer_cast<automation::RemoteClickHandler>(
        automation::object<host::ClickHandler>(pair.host(), closerPath));
    ASSERT_TRUE(closer);

    const Outcome pending
        = outcomeOf([&](automation::Completion done) { closer->afterClickAsync(std::move(done)); });
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->number(), automation::AutomationFailure);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostSawTheEnd; }, test::kPatienceMs));
    EXPECT_FALSE(pair.host().isOpen());

    const Outcome later
        = outcomeOf([&](automation::Completion done) { closer->afterClickAsync(std::move(done)); });
    ASSERT_TRUE(later);
    EXPECT_EQ(later->number(), automation::AutomationFailure);
    const auto blocking = raised([&] { closer->AfterClick(); });
    ASSERT_TRUE(blocking);
    EXPECT_EQ(blocking->number(), automation::AutomationFailure);
}

// The host's operations that give an object must give one of the kind asked for: the add-in's
// proxy raises 91 for Nothing and 13 for anything else, before anything uses the reply.
TEST_F(LinkTest, AHostReplyThatIsNoObjectOfTheKindAskedForRaisesInTheProxy)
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
