#pragma once

#include "host/host.h"

#include <functional>

namespace quelvar::test {

// A click handler that runs the code it was given.
class CallbackHandler : public host::ClickHandler
{
public:
    explicit CallbackHandler(std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {}
    void AfterClick() override { m_onClick(); }

private:
    std::function<void()> m_onClick;
};

} // namespace quelvar::test
