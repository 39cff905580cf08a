#pragma once

#include "host/host.h"

namespace quelvar::windows {

// The handler of the About line: fills the about window from the application information and
// shows it modeless. A new one serves each build of the menu.
class AboutClass : public host::ClickHandler
{
public:
    void AfterClick() override;
};

} // namespace quelvar::windows
