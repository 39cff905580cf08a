#include "application.h"

#include "error.h"
#include "messagebox.h"

namespace quelvar::platform {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &) {
        MsgBox(describeCurrentException());
    }
}

} // namespace quelvar::platform
