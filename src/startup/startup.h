#pragma once

// What runs first at every start of the add-in executable.
namespace quelvar::startup {

// Makes sure the host's "VB.INI" lists the add-in and points the application's help at the help
// file beside the executable.
void Main();

} // namespace quelvar::startup
