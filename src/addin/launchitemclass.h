#pragma once

#include "host/host.h"

#include <QString>

namespace quelvar::addin {

// The handler of one program line: a click starts the program.
class LaunchItemClass : public host::ClickHandler
{
public:
    // Started exactly as stored: nothing quoted, nothing added.
    QString LaunchProg;

    void AfterClick() override;
};

} // namespace quelvar::addin
