#pragma once

#include "host/host.h"

#include <QStringList>

#include <memory>

// A host that works like the one it wraps until a chosen call, which raises an Error instead.
namespace quelvar::test {

struct FaultPlan
{
    int failAtCall = 0; // 1-based number of the call that fails; 0: none fails
    int calls = 0;      // host calls made so far
    QStringList log;    // every call, in order ("addLine Foo", "count", ...)

    void call(const QString &what);
};

std::shared_ptr<host::HostApplication> failingHost(std::shared_ptr<host::HostApplication> inner,
                                                   std::shared_ptr<FaultPlan> plan);

} // namespace quelvar::test
