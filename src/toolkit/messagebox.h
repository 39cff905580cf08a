#pragma once

#include <QString>

#include <functional>

namespace quelvar::toolkit {

// Shows text in a message box with an OK button, no icon, captioned with the application title.
void MsgBox(const QString &text);

// Replaces what MsgBox does (tests record the text; a run without a display writes it out).
// Gives the handler that was in place; an empty handler restores the real box.
using MessageBoxHandler = std::function<void(const QString &text)>;
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace quelvar::toolkit
