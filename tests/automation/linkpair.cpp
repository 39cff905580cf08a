/*
 * Builds two connected Links over a private D-Bus server. The host's Link is created on the
 * calling thread when the server reports a connection, so that thread must run its event loop
 * while it waits. Work for the other Link is posted to m_addInContext, which lives on m_thread, so
 * that Link is created, used and deleted there.
 */
#include "linkpair.h"

#include "support/patience.h"

#include <QDBusConnection>
#include <QDBusServer>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace quelvar::test {

using automation::Link;
using automation::LinkEnd;

LinkPair::LinkPair()
    : m_folder(std::make_unique<QTemporaryDir>())
    , m_server(std::make_unique<QDBusServer>(QStringLiteral("unix:dir=") + m_folder->path()))
{
    QObject::connect(m_server.get(),
                     &QDBusServer::newConnection,
                     m_server.get(),
                     [this](const QDBusConnection &connection) {
                         if (!m_host)
                             m_host = std::make_unique<Link>(connection, LinkEnd::Host);
                     });
    m_thread.start();
    m_addInContext = new QObject;
    m_addInContext->moveToThread(&m_thread);

    // QtDBus keeps connections by name for the whole process, so each pair takes a new one:
    // linkpair-1, then linkpair-2.
    static std::atomic<int> lastPair = 0;
    const QString name = QStringLiteral("linkpair-%1").arg(++lastPair);
    m_addInConnectionName = name;
    const QString address = m_server->address();
    QMetaObject::invokeMethod(m_addInContext, [this, address, name] {
        m_addIn = new Link(QDBusConnection::connectToPeer(address, name), LinkEnd::AddIn);
        m_addInReady = m_addIn->isOpen();
    });
    // isUp() tells the test when this failed.
    static_cast<void>(QTest::qWaitFor([this] { return isUp(); }, kPatienceMs));
    // One connection only, as a host accepts.
    m_server.reset();
}

LinkPair::~LinkPair()
{
    // Blocks until the Link is deleted on its own thread, which needs that event loop still
    // running, so this precedes quit().
    QMetaObject::invokeMethod(
        m_addInContext,
        [this] {
            delete m_addIn;
            m_addIn = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_host.reset();
    m_thread.quit();
    m_thread.wait();
    // Its thread has finished, so no event can be delivered to it during the delete.
    delete m_addInContext;
}

void LinkPair::runOnAddIn(const std::function<void(automation::Link &)> &job)
{
    if (!m_addIn)
        throw std::runtime_error("the add-in's end is not connected");
    struct Run
    {
        std::atomic<bool> done = false;
        std::exception_ptr error;
    };
    // Shared with the posted call, which may still write its outcome after a timeout here has
    // thrown.
    auto run = std::make_shared<Run>();
    QMetaObject::invokeMethod(m_addInContext, [this, run, job] {
        try {
            job(*m_addIn);
        } catch (...) {
            run->error = std::current_exception();
        }
        // Set last, so that a waiter that sees it also sees the stored error.
        run->done = true;
    });
    if (!QTest::qWaitFor([&run] { return run->done.load(); }, kPatienceMs))
        throw std::runtime_error("the add-in's end did not finish its job in time");
    if (run->error)
        std::rethrow_exception(run->error);
}

} // namespace quelvar::test
