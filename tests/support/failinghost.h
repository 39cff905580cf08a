#pragma once

#include "host/host.h"

#include <QList>
#include <QStringList>

#include <memory>

// A host that works like the one it wraps until a chosen call, which fails instead: it raises an
// Error, or, for a call that gives an object, answers Nothing (and does nothing).
namespace quelvar::test {

enum class Fault { Raise, Nothing };

struct FaultPlan
{
    Fault fault = Fault::Raise;
    int failAtCall = 0;     // 1-based number of the call that fails; 0: none fails
    int calls = 0;          // host calls made so far
    QStringList log;        // every call, in order ("addLine Foo", "count", ...)
    QList<int> objectCalls; // the numbers of the calls that give an object
    // Handed out in turn by the lines' connections instead of the wrapped host's ids (which the
    // wrapped host still gets back on disconnect); the wrapped host's own once they run out.
    QList<qint32> connectionIds;

    // Counts a call; raises when it is the one that fails with Fault::Raise.
    void call(const QString &what);
    // The same for a call that gives an object; true when it is to answer Nothing.
    bool objectCall(const QString &what);
    // Starts counting anew, as for a new run of calls; the fault stays as planned.
    void restart();
};

std::shared_ptr<host::HostApplication> failingHost(std::shared_ptr<host::HostApplication> inner,
                                                   std::shared_ptr<FaultPlan> plan);

} // namespace quelvar::test
