#pragma once

#include "host.h"

#include "platform/error.h"

#include <functional>
#include <optional>

// What a host may ask of a click handler beyond the add-in's interface: to click it without
// waiting. A handler in another process answers later, and the host keeps serving meanwhile.
namespace quelvar::host {

// The error the handler raised, or nothing.
using ClickAnswer = std::function<void(const std::optional<platform::Error> &error)>;

class AsyncClickHandler : public ClickHandler
{
public:
    // Calls AfterClick without waiting; done runs once, from the event loop, with its answer.
    virtual void afterClickAsync(ClickAnswer done) = 0;
};

} // namespace quelvar::host
