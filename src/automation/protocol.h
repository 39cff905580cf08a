#pragma once

#include "platform/error.h"

#include <QLatin1String>
#include <QString>
#include <QVariantList>

#include <optional>

class QDBusMessage;

// The conventions both ends of an add-in link follow: how the add-in process finds its host, how
// objects are named on the link, and how an Error travels in a reply.
namespace quelvar::automation {

// The host's listening address, given to the add-in process it starts. The add-in removes it from
// its environment first thing, so that the programs it starts never see it.
inline constexpr char kAddressVariable[] = "QUELVAR_AUTOMATION_ADDRESS";
// Set to 1 by a host that wants its add-in process without a display: the add-in then runs on the
// offscreen platform and writes each message box to standard error as "message: TEXT".
inline constexpr char kHeadlessVariable[] = "QUELVAR_AUTOMATION_HEADLESS";
// Set by a host with a window on X11: its main window's id, which the add-in's windows stand over
// (WM_TRANSIENT_FOR) so that the host never buries them, and its window class (WM_CLASS: the
// instance name, then the class name), which they take too so that a task bar groups them with
// the host. The add-in removes all three.
inline constexpr char kHostWindowVariable[] = "QUELVAR_AUTOMATION_HOST_WINDOW";
inline constexpr char kHostWindowClassVariable[] = "QUELVAR_AUTOMATION_HOST_WINDOW_CLASS";
inline constexpr char kHostWindowClassNameVariable[] = "QUELVAR_AUTOMATION_HOST_WINDOW_CLASS_NAME";

// Interfaces of the objects on a link; every member is an operation called by name.
inline constexpr char kObjectInterface[] = "org.quelvar.Automation.Object"; // Release(i count)
inline constexpr char kClassFactoryInterface[] = "org.quelvar.Automation.ClassFactory";
inline constexpr char kHostApplicationInterface[] = "org.quelvar.Automation.HostApplication";
inline constexpr char kHostMenuInterface[] = "org.quelvar.Automation.HostMenu";
inline constexpr char kHostMenuItemsInterface[] = "org.quelvar.Automation.HostMenuItems";
inline constexpr char kHostMenuLineInterface[] = "org.quelvar.Automation.HostMenuLine";
inline constexpr char kClickHandlerInterface[] = "org.quelvar.Automation.ClickHandler";

// Where the add-in side's class factory answers CreateInstance(s classId) -> o.
inline constexpr char kClassFactoryPath[] = "/addin/factory";
// Where the host hears Ready(), the one-way message the add-in sends once its factory serves;
// only then does the host ask for an object (before it, the call could find no object there).
inline constexpr char kHostLinkPath[] = "/host/link";
inline constexpr char kHostLinkInterface[] = "org.quelvar.Automation.HostLink";
// Where the add-in answers Ping() while the host waits for one of its calls: the answer comes
// from the add-in's event loop, so it tells a process that is alive (a message box of its own
// waiting for its user included) from one that hangs or is stopped.
inline constexpr char kAddInLinkPath[] = "/addin/link";
inline constexpr char kAddInLinkInterface[] = "org.quelvar.Automation.AddInLink";
// The reference to no object (Nothing).
inline constexpr char kNothingPath[] = "/";

// The operations called by name on a link, as both ends write them.
namespace operation {
// To the host link: the add-in's factory serves (one-way, no reply).
inline constexpr QLatin1String kReady("Ready");
// To the host link, one-way: the add-in is back in its event loop after calls into the host, so
// that the host can show a run of menu changes as one.
inline constexpr QLatin1String kSettled("Settled");
// To the add-in link: Ping(), answered with nothing.
inline constexpr QLatin1String kPing("Ping");
// Class factory: CreateInstance(s classId) -> o.
inline constexpr QLatin1String kCreateInstance("CreateInstance");
// Every exported object: Release(i count), a one-way message.
inline constexpr QLatin1String kRelease("Release");
// Host application: AddInMenu() -> o.
inline constexpr QLatin1String kAddInMenu("AddInMenu");
// Host menu: MenuItems() -> o.
inline constexpr QLatin1String kMenuItems("MenuItems");
// Host menu items: Count() -> i, AddLine(s caption) -> o, AddMenu(s caption) -> o, Remove(o).
inline constexpr QLatin1String kCount("Count");
inline constexpr QLatin1String kAddLine("AddLine");
inline constexpr QLatin1String kAddMenu("AddMenu");
inline constexpr QLatin1String kRemove("Remove");
// Host menu line: ConnectEvents(o handler) -> i, DisconnectEvents(i id).
inline constexpr QLatin1String kConnectEvents("ConnectEvents");
inline constexpr QLatin1String kDisconnectEvents("DisconnectEvents");
// Click handler: AfterClick().
inline constexpr QLatin1String kAfterClick("AfterClick");
// An add-in's public class: ConnectAddIn(o application), DisconnectAddIn(n mode), and the
// rebuild of its menu, RemoveMenuItems() and AddMenuItems().
inline constexpr QLatin1String kConnectAddIn("ConnectAddIn");
inline constexpr QLatin1String kDisconnectAddIn("DisconnectAddIn");
inline constexpr QLatin1String kRemoveMenuItems("RemoveMenuItems");
inline constexpr QLatin1String kAddMenuItems("AddMenuItems");
} // namespace operation

// What one message on a link may carry, far below libdbus's own limits (a message of 63 MiB or
// more leaves QtDBus 6.4's receiving end deaf for good): at most kMaxLinkValues values of basic
// types, whose strings and object paths hold at most kMaxLinkText UTF-16 units together (3 MiB
// of UTF-8 at most). Both ends refuse to send more, and answer a call that brings more with
// error 5; an error's description is shortened to fit.
inline constexpr qsizetype kMaxLinkText = 1 << 20;
inline constexpr qsizetype kMaxLinkValues = 16;

// Error 5 saying why values cannot cross a link: too many, too much text, or a value of a kind
// the link does not carry. Nothing when they can. They are the arguments of a call of member, or
// the values of its reply.
enum class Values { OfCall, OfReply };
std::optional<platform::Error>
beyondLinkBounds(const QString &member, const QVariantList &values, Values what = Values::OfCall);

// The numbers of the errors the automation layer raises itself, as it spells them.
using platform::AutomationFailure;
using platform::CallTimedOut;
using platform::CannotCreateObject;
using platform::NotSupported;
using platform::TypeMismatch;
using platform::WrongArguments;

// Errors with the platform's texts for those numbers; detail, when given, follows the text.
platform::Error automationError(int number, const QString &detail = {});
// The error of a call on an object, or through a link, that is no longer there.
platform::Error objectDisconnected();

// The error reply to call that carries error's number and description.
QDBusMessage errorReply(const QDBusMessage &call, const platform::Error &error);
// The Error that an error reply carries: the served side's own number and description, or one of
// the numbers above for the failures of D-Bus itself (unknown method, lost link, ...).
platform::Error errorFromReply(const QDBusMessage &reply);

} // namespace quelvar::automation
