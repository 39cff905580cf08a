#pragma once

#include "toolkit/application.h"

#include <QPointer>

// Each window exists once per process and is reached by its name, as the platform's forms are:
// the first reference loads it (builds its controls and runs its load handler), unloading
// destroys it with its controls, and the next reference builds it anew.
namespace quelvar::windows {

template<typename Window> class Form
{
public:
    // The window, loaded first if it is not.
    static Window &instance()
    {
        if (!s_window) {
            s_window = new Window;
            // A window whose load handler failed is not left half loaded: the next reference
            // tries again.
            try {
                s_window->formLoad();
            } catch (...) {
                unload();
                throw;
            }
        }
        return *s_window;
    }

    // The window if it is loaded, else nullptr.
    static Window *loaded() { return s_window.data(); }

    // Closes the window and destroys it with its controls; a window that is not loaded stays so.
    // The window goes from the event loop, since unloading mostly starts in one of its own
    // handlers; from now on it is no longer reached by its name.
    static void unload()
    {
        if (Window *window = s_window.data()) {
            s_window = nullptr;
            window->hide();
            window->deleteLater();
        }
    }

protected:
    // A slot that runs one of the window's handlers as the event dispatch would: an error the
    // handler raises is shown, and the window goes on.
    auto handlerSlot(void (Window::*handler)())
    {
        return [window = static_cast<Window *>(this), handler] {
            toolkit::runHandler([&] { (window->*handler)(); });
        };
    }

private:
    static inline QPointer<Window> s_window;
};

} // namespace quelvar::windows
