// A click on a host line: the host's own handlers at once, an add-in's without waiting, and the
// errors of all of them, in the order the handlers were connected.

#include "automation/linkpair.h"

#include "automation/hostobjects.h"
#include "automation/protocol.h"
#include "hostmodel/hostmodel.h"
#include "support/callbackhandler.h"
#include "support/isolation.h"
#include "support/patience.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace quelvar;
using platform::Error;

namespace {

using Handler = test::CallbackHandler;

// Gives each error as its number, a blank and its description, so that one list comparison checks
// number, text and order together: Error(9) becomes "9 Subscript out of range". The description is
// filled in last, so a percent sign in it is not taken for a place marker.
QStringList texts(const QList<Error> &errors)
{
    QStringList result;
    for (const Error &error : errors)
        result.append(QString("%1 %2").arg(error.number()).arg(error.description()));
    return result;
}

// GoogleTest builds a new fixture for each test, so handlers connected in one test are not there
// in the next. The members depend on their order: the line is added to the menu first, and only
// then can its action be looked up at position "1".
class ClickTest : public testing::Test
{
protected:
    QMenu menu;
    std::shared_ptr<host::HostMenuLine> line
        = std::make_shared<hostmodel::ModelMenu>(&menu)->menuItems()->addLine("&Line");
    QAction *action = hostmodel::actionAt(&menu, "1");
    QStringList calls;
};

TEST_F(ClickTest, TheHostsOwnHandlersRunAtOnceInOrderAndTheirErrorsComeBackInThatOrder)
{
    // Zero means there is nothing to disconnect. The first handler holds this by reference and so
    // sees the id assigned further down, once the second handler is connected; the exchange sets
    // it back to zero, so only the first click disconnects.
    qint32 secondId = 0;
    line->connectEvents(std::make_shared<Handler>([&] {
        calls << "first";
        // Disconnecting another handler mid-click leaves this click's list as it was.
        if (const qint32 id = std::exchange(secondId, 0))
            line->disconnectEvents(id);
    }));
    secondId = line->connectEvents(std::make_shared<Handler>([&] {
        calls << "second";
        throw Error(53, "File not found: \"/gone\"");
    }));
    // An exception that is not an Error still takes its place in the list, as number 440 with its
    // what() text, and does not keep the other handlers' errors from coming back.
    line->connectEvents(std::make_shared<Handler>([&] {
        calls << "third";
        throw std::runtime_error("not an Error");
    }));

    // Empty until the callback runs, which tells "not answered yet" from "answered without
    // errors".
    std::optional<QList<Error>> errors;
    hostmodel::clickLine(action, [&](const QList<Error> &result) { errors = result; });
    ASSERT_TRUE(errors); // before clickLine returned
    EXPECT_EQ(calls, QStringList({"first", "second", "third"}));
    EXPECT_EQ(texts(*errors), QStringList({"53 File not found: \"/gone\"", "440 not an Error"}));

    // The handler disconnected during the first click is missing only now, so its error 53 is gone
    // as well.
    calls.clear();
    hostmodel::clickLine(action, [&](const QList<Error> &result) { errors = result; });
    EXPECT_EQ(calls, QStringList({"first", "third"}));
    EXPECT_EQ(texts(*errors), QStringList({"440 not an Error"}));
}

TEST_F(ClickTest, AUsersClickShowsTheDescriptionOfEachErrorInAMessageBox)
{
    // Three handlers but two messages: the one in the middle throws nothing and adds nothing. An
    // Error made from a number alone brings its own description, here "Subscript out of range".
    line->connectEvents(std::make_shared<Handler>([] { throw Error(9); }));
    line->connectEvents(std::make_shared<Handler>([] {}));
    line->connectEvents(
        std::make_shared<Handler>([] { throw Error(5, "Invalid procedure call: \"x\""); }));
    // Triggering the action is the user's way in, where errors end in message boxes; clickLine
    // hands them to its callback instead.
    action->trigger();
    EXPECT_EQ(test::takeMessages(),
              QStringList({"Subscript out of range", "Invalid procedure call: \"x\""}));

    // A line without handlers is clicked without a word.
    QAction *bare = menu.addAction("Bare");
    // Turns true only if the callback has run by the time clickLine returns and its list was
    // empty.
    bool done = false;
    hostmodel::clickLine(bare, [&](const QList<Error> &errors) { done = errors.isEmpty(); });
    EXPECT_TRUE(done);
}

TEST_F(ClickTest, AnAddInsHandlersAreCalledWithoutWaitingAndAnswerInConnectionOrder)
{
    test::LinkPair pair;
    ASSERT_TRUE(pair.isUp());
    std::atomic<int> addInClicks = 0;
    // Both handlers are made on the add-in's side, and only their references come back; the host
    // turns each into a ClickHandler of its own below.
    const auto [working, failing] = pair.onAddIn([&](automation::Link &link) {
        return std::pair{
            automation::reference(link, std::make_shared<Handler>([&] { ++addInClicks; })),
            automation::reference(link, std::make_shared<Handler>([] {
                                      throw Error(70, "Permission denied: \"/etc/shadow\"");
                                  }))};
    });
    // The failing add-in handler is connected before the host's and the working one after it, so
    // the order of connection differs from the order in which the answers come in.
    line->connectEvents(automation::object<host::ClickHandler>(pair.host(), failing));
    line->connectEvents(std::make_shared<Handler>([&] {
        calls << "host";
        throw Error(9);
    }));
    line->connectEvents(automation::object<host::ClickHandler>(pair.host(), working));

    std::optional<QList<Error>> errors;
    hostmodel::clickLine(action, [&](const QList<Error> &result) { errors = result; });
    EXPECT_FALSE(errors); // the add-in's handlers answer later
    EXPECT_EQ(calls, QStringList({"host"}));
    // Waiting this way runs the event loop, which lets the answers arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.has_value(); }, test::kPatienceMs));
    EXPECT_EQ(addInClicks, 1);
    // Error 70 stands first although the host's error 9 was known earlier: the place in the list
    // follows the connection, not the time of the answer.
    EXPECT_EQ(texts(*errors),
              QStringList({"70 Permission denied: \"/etc/shadow\"", "9 Subscript out of range"}));

    // A handler whose add-in is gone answers with 440.
    pair.host().close();
    // Without the reset the wait below would end at once on the previous click's result.
    errors.reset();
    hostmodel::clickLine(action, [&](const QList<Error> &result) { errors = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.has_value(); }, test::kPatienceMs));
    // The working handler, which added no error before, now fails too: places 0 and 2 are the
    // add-in's, and place 1 is left to the host's own error 9.
    ASSERT_EQ(errors->size(), 3);
    EXPECT_EQ((*errors)[0].number(), automation::AutomationFailure);
    EXPECT_EQ((*errors)[2].number(), automation::AutomationFailure);
}

// An add-in given up for not answering is told of once, by the host; the clicks that waited for it
// fail as given up, and a user's click shows no box for that, however many were waiting.
TEST_F(ClickTest, ClicksWaitingOnAnAddInThatIsGivenUpShowNoBoxOfTheirOwn)
{
    test::LinkPair pair;
    ASSERT_TRUE(pair.isUp());
    // Atomic because the handler loops on the add-in's thread while the test goes on and sets this
    // from its own.
    std::atomic<bool> answering = false;
    std::atomic<int> started = 0;
    const QDBusObjectPath hung = pair.onAddIn([&](automation::Link &link) {
        return automation::reference(link, std::make_shared<Handler>([&] {
                                         ++started;
                                         while (!answering)
                                             QThread::msleep(5);
                                     }));
    });
    line->connectEvents(automation::object<host::ClickHandler>(pair.host(), hung));
    line->connectEvents(std::make_shared<Handler>([] { throw Error(9); }));

    // Two clicks by the user and one through clickLine, all left waiting on the same handler that
    // does not return.
    action->trigger();
    action->trigger();
    std::optional<QList<Error>> errors;
    hostmodel::clickLine(action, [&](const QList<Error> &result) { errors = result; });
    // Giving up only after the handler has started makes sure that a call is really under way at
    // that moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started > 0; }, test::kPatienceMs));
    pair.host().abandon(automation::automationError(platform::CallTimedOut, "did not answer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.has_value(); }, test::kPatienceMs));
    // Lets the handler leave its loop, which it would otherwise never do.
    answering = true;

    // The host's own handler still speaks for itself, once a click.
    EXPECT_EQ(test::takeMessages(),
              QStringList({"Subscript out of range", "Subscript out of range"}));
    // The third click reports to its callback, so its error 9 is here and not among the boxes. The
    // reason given to abandon takes the add-in handler's place, ahead of the host's error as
    // connected.
    EXPECT_EQ(
        texts(*errors),
        QStringList({QString::number(platform::CallTimedOut) + " Automation error: did not answer",
                     "9 Subscript out of range"}));
}

} // namespace
