#pragma once

#include <QString>

#include <functional>

// What runs first at every start of the add-in executable.
namespace quelvar::startup {

// Told, in one line naming the entry, the file and the reason, when the entry cannot be written.
using RegistrationFailure = std::function<void(const QString &message)>;

// Makes sure the host's "VB.INI" lists the add-in and points the application's help at the help
// file beside the executable. A failed write of the entry stops nothing: the help path is set
// all the same, and registrationFailed (when given) is told.
void Main(const RegistrationFailure &registrationFailed = {});

} // namespace quelvar::startup
