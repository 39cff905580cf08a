#pragma once

// The pointer over every window of the process says it is busy while busy holds: a wait that
// keeps the windows from painting (a save waiting for another process's lock on its file) then
// reads as busy, not hung. Calls pair up, true then false. In a program without windows (a
// terminal command) it does nothing.
namespace quelvar::toolkit {

void showBusyPointer(bool busy);

} // namespace quelvar::toolkit
