// The main of every test program: a real Qt application on the offscreen platform, message boxes
// recorded instead of shown, and each test in an isolated home of its own.

#include "isolation.h"

#include "toolkit/application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class IsolationListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        m_environment = std::make_unique<quelvar::test::IsolatedEnvironment>();
        quelvar::test::recordedMessages().clear();
    }
    void OnTestEnd(const testing::TestInfo &) override { m_environment.reset(); }

    std::unique_ptr<quelvar::test::IsolatedEnvironment> m_environment;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // What runs before and between tests is kept away from the real user's files too.
    const quelvar::test::IsolatedEnvironment processEnvironment;
    quelvar::toolkit::Application app(argc, argv);
    quelvar::test::recordMessagesInsteadOfShowing();
    testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
    return RUN_ALL_TESTS();
}
