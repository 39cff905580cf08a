#pragma once

// The XDG base directory rule: XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME
// and XDG_RUNTIME_DIR must be absolute; a relative one is invalid and is to be ignored, so the
// default applies. Qt 6.4 takes such a path as it stands, from whatever the current folder is.
namespace quelvar::platform {

// Removes every base directory variable that holds a relative path from this process's
// environment. Called first thing by each program, before anything reads them: then its own
// files, Qt's (the file dialog's state, caches) and the programs it starts all use the defaults.
void ignoreRelativeBaseDirectories();

} // namespace quelvar::platform
