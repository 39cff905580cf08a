#pragma once

#include <QString>

#include <memory>

// What the add-in knows of its host: the host's extensibility interface. Host objects are
// reference-counted (std::shared_ptr); the add-in keeps references in its menu state and drops
// temporaries at the end of an operation. Every operation may raise platform::Error.
namespace quelvar::host {

class HostMenu;
class HostMenuItems;

// The longest caption a menu entry takes, in UTF-16 units (QString's length): a menu shortens a
// long one and shows it whole in a tool tip, and one of 4,096 characters is several screens
// wide there already. addLine and addMenu raise error 5 for a longer one.
inline constexpr qsizetype kMaxCaptionLength = 4096;
class HostMenuLine;

// Anything the add-in gives the host to call when a menu line is clicked.
class ClickHandler
{
public:
    virtual ~ClickHandler() = default;
    virtual void AfterClick() = 0;
};

// An entry of a menu: a line or a submenu. What HostMenuItems::remove takes.
class HostMenuEntry
{
public:
    virtual ~HostMenuEntry() = default;
};

class HostApplication
{
public:
    virtual ~HostApplication() = default;
    // The menu that add-ins extend; the same one at every call.
    virtual std::shared_ptr<HostMenu> addInMenu() = 0;
};

class HostMenu : public HostMenuEntry
{
public:
    // The live list of the menu's entries.
    virtual std::shared_ptr<HostMenuItems> menuItems() = 0;
};

class HostMenuItems
{
public:
    virtual ~HostMenuItems() = default;
    virtual qint32 count() = 0;
    // Appends a line; "&" in the caption marks its access key.
    virtual std::shared_ptr<HostMenuLine> addLine(const QString &caption) = 0;
    virtual std::shared_ptr<HostMenu> addMenu(const QString &caption) = 0;
    virtual void remove(const std::shared_ptr<HostMenuEntry> &entry) = 0;
};

class HostMenuLine : public HostMenuEntry
{
public:
    // Each later click calls handler->AfterClick() once; gives the connection's id.
    virtual qint32 connectEvents(const std::shared_ptr<ClickHandler> &handler) = 0;
    virtual void disconnectEvents(qint32 connectionId) = 0;
};

} // namespace quelvar::host
