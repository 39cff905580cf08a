#pragma once

#include "error.h"

#include <QString>

#include <optional>

// A script's interpreter, as the kernel finds it when it runs the script.
namespace quelvar::platform {

// The interpreter the first line of the file at path names ("#!/bin/sh -e" gives "/bin/sh"),
// empty for a file that names none or cannot be read.
QString scriptInterpreter(const QString &path);

// Why the script at path cannot run for its interpreter (missing, no regular file, not
// executable): Error 5 with the system's reason, the interpreter's name and program (as the
// command line names it). Nothing when it names none or it can run.
std::optional<Error> interpreterFailure(const QString &path, const QString &program);

} // namespace quelvar::platform
