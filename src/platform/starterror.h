#pragma once

#include "error.h"

#include <QString>

// The errors a start of a program raises, in one set of words for the check before a save and
// for the start itself.
namespace quelvar::platform {

// The system's error of an attempt to run program (as the command line names it): 53 when
// nothing is there, 70 when it may not be run or looked at, 5 with the system's reason else.
Error startError(int systemError, const QString &program);

// Error 5 with the system's reason, whatever the error: for a file that is there but that the
// system cannot run.
Error cannotRun(int systemError, const QString &program);

// Something is there but is no program: "\"PROGRAM\" WHY".
Error notAProgram(int number, const QString &why, const QString &program);

// Whether a system error says that nothing of the name is there.
bool isMissing(int systemError);

} // namespace quelvar::platform
