#include "answerwatch.h"

#include "link.h"
#include "protocol.h"

namespace quelvar::automation {

int answerTimeoutMs()
{
    bool ok = false;
    const int set = qEnvironmentVariableIntValue(kAnswerTimeoutVariable, &ok);
    return ok && set > 0 ? set : kAnswerTimeoutMs;
}

AnswerWatch::AnswerWatch(Link *link, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_timeoutMs(timeoutMs)
{
    m_unanswered.setSingleShot(true);
    m_nextPing.setSingleShot(true);
    connect(&m_unanswered, &QTimer::timeout, this, &AnswerWatch::pingUnanswered);
    connect(&m_nextPing, &QTimer::timeout, this, &AnswerWatch::watch);
    connect(link, &Link::callSent, this, &AnswerWatch::watch);
    connect(link, &Link::ended, this, [this] {
        m_unanswered.stop();
        m_nextPing.stop();
    });
}

bool AnswerWatch::callsPending() const
{
    return m_link && m_link->isOpen() && m_link->pendingCallCount() > (m_pinging ? 1 : 0);
}

void AnswerWatch::watch()
{
    if (!m_pinging && !m_nextPing.isActive() && callsPending())
        ping();
}

void AnswerWatch::ping()
{
    m_pinging = true;
    m_servedAtPing = m_link->callsServed();
    m_unanswered.start(m_timeoutMs);
    // Any answer will do, an error too: it came from the add-in's event loop.
    QPointer<AnswerWatch> self(this);
    m_link->callAsync(QDBusObjectPath(QLatin1String(kAddInLinkPath)),
                      QLatin1String(kAddInLinkInterface),
                      operation::kPing,
                      {},
                      [self](const Outcome &, const QVariantList &) {
                          if (!self)
                              return;
                          self->m_pinging = false;
                          self->m_unanswered.stop();
                          // Pinged often enough that a hang is seen soon after it begins.
                          if (self->callsPending())
                              self->m_nextPing.start(self->m_timeoutMs / 5);
                      });
}

void AnswerWatch::pingUnanswered()
{
    if (!m_pinging || !m_link || !m_link->isOpen())
        return;
    if (m_link->callsServed() != m_servedAtPing) {
        // Busy calling the host, which it would not be if it hung: its ping waits behind that.
        m_servedAtPing = m_link->callsServed();
        m_unanswered.start(m_timeoutMs);
        return;
    }
    emit notAnswering();
}

} // namespace quelvar::automation
