/*
 * Passes each text to the stored handler, or shows a modal box that blocks until closed while that
 * handler is empty, as it is at the start.
 */
#include "messagebox.h"

#include "platform/appinfo.h"

#include <QMessageBox>

namespace quelvar::toolkit {

namespace {
MessageBoxHandler &handlerStorage()
{
    // Built on first use, so a call during static initialisation finds it ready.
    static MessageBoxHandler handler;
    return handler;
}

void showRealBox(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, platform::App::title(), text, QMessageBox::Ok);
    box.exec();
}
} // namespace

void MsgBox(const QString &text)
{
    if (const MessageBoxHandler &handler = handlerStorage())
        handler(text);
    else
        showRealBox(text);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(handlerStorage(), std::move(handler));
}

} // namespace quelvar::toolkit
