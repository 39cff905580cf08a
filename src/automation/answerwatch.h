#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

// Whether an add-in still answers while the host waits for it. A call into an add-in has no time
// limit of its own, since the add-in may be waiting for its user; but one that waits for its
// user still runs its event loop, and a hung or stopped process does not.
namespace quelvar::automation {

class Link;

// How long an add-in may leave the host without any sign of life while a call into it is
// pending: then it is given up.
inline constexpr int kAnswerTimeoutMs = 5000;
// The name of the variable that sets another time, in milliseconds, for add-ins run under a
// debugger or valgrind: slow, without being hung.
inline constexpr char kAnswerTimeoutVariable[] = "QUELVAR_ANSWER_TIMEOUT_MS";

// The time in force: kAnswerTimeoutMs, unless kAnswerTimeoutVariable gives a positive number.
int answerTimeoutMs();

// Watches the add-in at the other end of link: while any asynchronous call on the link waits for
// its reply, it pings the add-in, and says notAnswering once a ping has had no answer for
// timeoutMs, with no call of the add-in's served meanwhile (an add-in busy calling the host is
// alive).
class AnswerWatch : public QObject
{
    Q_OBJECT
public:
    AnswerWatch(Link *link, int timeoutMs, QObject *parent = nullptr);

signals:
    // Once for each ping that went unanswered; the watch goes on while calls are pending.
    void notAnswering();

private:
    bool callsPending() const;
    void watch();
    void ping();
    void pingUnanswered();

    QPointer<Link> m_link;
    int m_timeoutMs;
    bool m_pinging = false;
    qint64 m_servedAtPing = 0;
    QTimer m_unanswered;
    QTimer m_nextPing;
};

} // namespace quelvar::automation
