#pragma once

#include "automation/link.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QDBusServer;
class QTemporaryDir;

// Both ends of an add-in link in one process: the host's end on the calling thread, the add-in's
// on a thread of its own with its own event loop, so that its blocking calls into the host are
// served while the host's thread runs its event loop.
namespace quelvar::test {

class LinkPair
{
public:
    // Listens, connects the add-in's end and waits (a few seconds at most) for both ends.
    LinkPair();
    ~LinkPair();
    LinkPair(const LinkPair &) = delete;
    LinkPair &operator=(const LinkPair &) = delete;

    bool isUp() const { return m_host && m_addInReady; }
    automation::Link &host() { return *m_host; }
    // The add-in end's connection by name, for a peer that sends what the link would not.
    QString addInConnectionName() const { return m_addInConnectionName; }

    // Runs job with the add-in's link on the add-in's thread. This thread keeps serving the
    // host's end (running its event loop) until the job is done; what it raised is raised here.
    // Proxies the job makes must go before it ends: they belong to the add-in's thread.
    template<typename F> auto onAddIn(F job) -> std::invoke_result_t<F, automation::Link &>
    {
        using Result = std::invoke_result_t<F, automation::Link &>;
        if constexpr (std::is_void_v<Result>) {
            runOnAddIn(job);
        } else {
            std::optional<Result> result;
            runOnAddIn([&](automation::Link &link) { result.emplace(job(link)); });
            return std::move(*result);
        }
    }

private:
    void runOnAddIn(const std::function<void(automation::Link &)> &job);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QDBusServer> m_server;
    std::unique_ptr<automation::Link> m_host;
    QThread m_thread;
    QObject *m_addInContext = nullptr;
    automation::Link *m_addIn = nullptr;
    QString m_addInConnectionName;
    std::atomic<bool> m_addInReady = false;
};

// A test on a link pair whose ends are up.
class LinkPairTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pair.isUp()); }

    LinkPair pair;
};

} // namespace quelvar::test
