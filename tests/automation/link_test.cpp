// The link between the two ends in one process: errors both ways, the end of a run of calls, the
// release of exports, calls for objects that are gone or that do not fit, the bounds of what
// crosses, and the link's end.

#include "linkpair.h"
#include "support/callbackhandler.h"
#include "support/patience.h"
#include "support/qtprinters.h"
#include "support/raised.h"

#include "automation/hostobjects.h"
#include "automation/hostproxies.h"
#include "automation/protocol.h"
#include "hostmodel/hostmodel.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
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

using LinkTest = test::LinkPairTest;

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

    // Nor can it give back one of a path it was never given.
    const QDBusObjectPath unknown(QStringLiteral("/host/999"));
    const auto unknownError = pair.onAddIn([&](Link &link) {
        return raised(
            [&] { link.call(unknown, objectInterface, automation::operation::kRelease, {1}); });
    });
    ASSERT_TRUE(unknownError);
    EXPECT_EQ(unknownError->number(), platform::InvalidProcedureCall);
    EXPECT_EQ(unknownError->description(), "Release(1) of /host/999, which is not exported");
    EXPECT_EQ(pair.host().exportCount(), 1);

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

// A caption longer than a menu entry takes, or more text than the link carries, sent by a peer
// that keeps to no bound: each is answered with error 5 and nothing is added, and the link goes on
// answering. This end itself sends none of it.
TEST_F(LinkTest, WhatGoesBeyondTheBoundsIsRefusedWithAnErrorAndTheLinkGoesOn)
{
    QMenu addInMenu;
    const auto items = std::make_shared<hostmodel::ModelMenu>(&addInMenu)->menuItems();
    const QDBusObjectPath path = automation::reference(pair.host(), items);
    const QString name = pair.addInConnectionName();
    // A call as a peer sends it that does not go through a link of ours.
    const auto rawCall = [&](const QString &member, const QVariantList &arguments) {
        return pair.onAddIn([&](Link &) {
            QDBusMessage call
                = QDBusMessage::createMethodCall(QString(), path.path(), QString(), member);
            call.setArguments(arguments);
            return QDBusConnection(name).call(call, QDBus::Block, test::kPatienceMs);
        });
    };
    const QString tooMuchText(automation::kMaxLinkText + 1, u'c');
    struct Case
    {
        const char *what;
        QString member;
        QVariantList arguments;
        QString error; // in the message of the error 5 expected; empty: a line is added
    };
    const Case cases[] = {
        {"the longest caption", "AddLine", {QString(host::kMaxCaptionLength, u'c')}, {}},
        {"one character more",
         "AddLine",
         {QString(host::kMaxCaptionLength + 1, u'c')},
         "longer than a menu entry takes"},
        {"more text than a link carries", "AddMenu", {tooMuchText}, "cannot cross the link"},
        {"ten times that",
         "AddLine",
         {QString(10 * automation::kMaxLinkText, u'c')},
         "cannot cross the link"},
        {"an object path that long",
         "Remove",
         {QVariant::fromValue(QDBusObjectPath(u'/' + tooMuchText))},
         "cannot cross the link"},
    };
    int added = 0;
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.what);
        const QDBusMessage reply = rawCall(expected.member, expected.arguments);
        if (expected.error.isEmpty()) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage();
            ++added;
        } else {
            EXPECT_EQ(automation::errorFromReply(reply).number(), platform::InvalidProcedureCall);
            EXPECT_TRUE(reply.errorMessage().contains(expected.error)) << reply.errorMessage();
        }
        EXPECT_EQ(addInMenu.actions().size(), added);
        // The link still answers (through a proxy, which gives back a reference as it goes).
        automation::reference(pair.host(), items);
        EXPECT_EQ(pair.onAddIn([&](Link &link) {
            return automation::object<host::HostMenuItems>(link, path)->count();
        }),
                  added);
    }

    // This end refuses to send it: error 5 before anything goes.
    automation::reference(pair.host(), items);
    const auto error = pair.onAddIn([&](Link &link) {
        return raised([&] {
            automation::object<host::HostMenuItems>(link, path)
                ->addLine(QString(automation::kMaxLinkText + 1, u'c'));
        });
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), platform::InvalidProcedureCall);
    EXPECT_EQ(addInMenu.actions().size(), added);

    // An error's description that is too long to cross arrives shortened, with its number.
    const auto raising = std::make_shared<RaisingItems>(
        [] { throw Error(53, QString(2 * automation::kMaxLinkText, u'd')); });
    const QDBusObjectPath raisingPath = automation::reference(pair.host(), raising);
    const auto shortened = pair.onAddIn([&](Link &link) {
        return raised([&] { automation::object<host::HostMenuItems>(link, raisingPath)->count(); });
    });
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->number(), 53);
    EXPECT_EQ(shortened->description().size(), automation::kMaxLinkText);
    EXPECT_TRUE(shortened->description().startsWith(QString(1000, u'd')));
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

} // namespace
