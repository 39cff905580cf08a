#pragma once

#include <QStringList>

// Running the test now running once more, alone, in a new process of this test program: for what
// is fixed when a process starts (the scale of its screens, the user it runs as).
namespace quelvar::test {

// Runs command to its end with exactly this environment ("NAME=VALUE" each); gives its exit
// status, or -1 when it did not start, crashed or did not end; what it wrote goes to *output.
int runCommand(const QStringList &command, const QStringList &environment, QString *output);

// The command line that runs the test now running, alone, marked as a rerun.
QStringList thisTestsCommand();
// The marker that isRerun() looks for, as "NAME=VALUE".
QString rerunMarker();
// True in a process that runs a test again.
bool isRerun();

// Runs the test now running again with these variables added to this process's environment.
// Gives whether it passed; what it wrote goes into this test's failure message when it did not.
bool rerunThisTest(const QStringList &variables);

} // namespace quelvar::test
