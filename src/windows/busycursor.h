#pragma once

// A save waits up to files::kLockPatienceMs for another process that holds the file's lock,
// and the window that saves cannot paint meanwhile: the pointer over every window of the process
// shows it is busy, not hung, until the save goes on or its error is shown.
namespace quelvar::windows {

// Installs the busy pointer as the file layer's lock wait hook (files::setLockWaitHook).
void showBusyCursorWhileSavesWait();

} // namespace quelvar::windows
