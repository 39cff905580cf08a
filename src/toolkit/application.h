#pragma once

#include <QApplication>

#include <functional>

namespace quelvar::toolkit {

// The application object of every Quelvar process. Its event dispatch is the last handler of any
// error: what an event handler raises is shown in a message box, and the process keeps running.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    // The same for a program that needs its display: when the toolkit cannot start on it (a
    // display that does not answer), noDisplay as an error line of the program's and exit
    // status 1 rather than Qt's abort().
    Application(int &argc, char **argv, const QString &noDisplay);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs a piece of event-handler code the way the event dispatch would: an error that escapes it is
// shown with MsgBox. For code that runs outside Qt's event delivery (a served call, a lambda slot).
void runHandler(const std::function<void()> &handler);

} // namespace quelvar::toolkit
