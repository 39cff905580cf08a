#pragma once

#include "automation/addinconnection.h"
#include "support/patience.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// For tests and benchmarks that drive an add-in connection as the host does: its calls complete
// later, from the event loop.
namespace quelvar::test {

// Runs the event loop until the call that start begins completes, kPatienceMs at most; a call
// that never completes gives error -1.
inline automation::Outcome
waitForCompletion(const std::function<void(automation::Completion)> &start)
{
    struct Wait
    {
        QEventLoop loop;
        std::optional<automation::Outcome> outcome;
    };
    auto wait = std::make_shared<Wait>();
    start([wait](const automation::Outcome &outcome) {
        wait->outcome = outcome;
        wait->loop.quit();
    });
    if (!wait->outcome) {
        QTimer::singleShot(kPatienceMs, &wait->loop, &QEventLoop::quit);
        wait->loop.exec();
    }
    return wait->outcome.value_or(platform::Error(-1, QStringLiteral("no answer in time")));
}

} // namespace quelvar::test
