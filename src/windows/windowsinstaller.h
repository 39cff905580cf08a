#pragma once

// Connects the add-in to its windows (see addin/addinwindows.h).
namespace quelvar::windows {

void installAddInWindows();

} // namespace quelvar::windows
