/*
 * Puts the host's menu interface on top of QMenu and QAction. The model objects hold only guarded
 * pointers to the Qt objects, so an add-in may keep one after its menu or line is destroyed and
 * gets an error instead of a dangling pointer. Adding, removing and counting go through the
 * held-changes functions, which may delay a change while the menu is open. Handlers are stored on
 * the QAction itself, so they outlast the model line that connected them. A user's click and a
 * direct call both end in clickLine, which gathers the handlers' outcomes and reports once.
 */
#include "hostmodel.h"
#include "heldchanges.h"
#include "menutext.h"

#include <QCoreApplication>

#include "host/asyncclickhandler.h"
#include "platform/error.h"
#include "toolkit/messagebox.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <map>

namespace quelvar::hostmodel {

using platform::Error;

namespace {

// Connection ids are unique across the whole host, as the host hands them out.
qint32 nextConnectionId()
{
    static qint32 lastId = 0;
    return ++lastId;
}

// What a click of the user's ends with: the description of each error in a message box. A
// handler whose add-in was given up for not answering is told of by the host once, with what
// became of the add-in, however many clicks were waiting for it.
void reportFailedClicks(const QList<Error> &errors)
{
    for (const Error &error : errors) {
        if (error.number() != platform::CallTimedOut)
            toolkit::MsgBox(error.description());
    }
}

// The handlers of one action; a child of the action, so they go when the action goes.
class LineHandlers : public QObject
{
public:
    explicit LineHandlers(QAction *action)
        : QObject(action)
    {
        setObjectName(QStringLiteral("quelvar-line-handlers"));
        // With this as the context object, the connection ends when the handlers are destroyed,
        // and they are a child of action, so the captured pointer cannot outlive it.
        QObject::connect(
            action, &QAction::triggered, this, [action] { clickLine(action, reportFailedClicks); });
    }

    static LineHandlers *of(QAction *action, bool create)
    {
        // The class has no Q_OBJECT macro, so findChild cannot tell it from another QObject by
        // type; the object name is what identifies it. Without create, an action that never had a
        // handler gives nullptr.
        auto *handlers = action->findChild<LineHandlers *>(QStringLiteral("quelvar-line-handlers"),
                                                           Qt::FindDirectChildrenOnly);
        if (!handlers && create)
            handlers = new LineHandlers(action);
        return handlers;
    }

    // Ids only grow and the map is sorted by them, so walking it gives connection order.
    std::map<qint32, std::shared_ptr<host::ClickHandler>> byId;
};

// One click's handlers that have not answered yet, and what the others answered.
struct PendingClick
{
    // One slot per handler, in connection order whatever order the answers come in; an empty slot
    // means no error.
    std::vector<std::optional<Error>> outcomes;
    qsizetype waiting = 0;
    ClickDone done;

    void answered(size_t index, std::optional<Error> outcome)
    {
        outcomes[index] = std::move(outcome);
        settle();
    }

    // Counts one answer off and, at zero, reports. With one immediate and one later handler,
    // waiting starts at 3: the immediate answer makes it 2, the end of clickLine's loop 1, and the
    // later answer 0, which runs done.
    void settle()
    {
        if (--waiting > 0)
            return;
        QList<Error> errors;
        for (const auto &failure : outcomes) {
            if (failure)
                errors.append(*failure);
        }
        if (done)
            done(errors);
    }
};

Error hostObjectGone()
{
    return Error(platform::ObjectNotSet,
                 QCoreApplication::translate("quelvar::hostmodel",
                                             "The host's menu object is no longer there"));
}

// A caption no menu can show is refused before anything is added.
void checkCaption(const QString &caption)
{
    if (caption.size() > host::kMaxCaptionLength)
        //: %1 is the caption's length, %2 the most a menu entry takes.
        throw Error(platform::InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::hostmodel",
                                                "A caption of %1 characters is longer than a menu "
                                                "entry takes (%2)")
                        .arg(caption.size())
                        .arg(host::kMaxCaptionLength));
}

} // namespace

ModelApplication::ModelApplication(QMenu *addInMenu)
    : m_addInMenu(std::make_shared<ModelMenu>(addInMenu))
{}

std::shared_ptr<host::HostMenu> ModelApplication::addInMenu()
{
    // The same object at every call, as the interface promises.
    return m_addInMenu;
}

ModelMenu::ModelMenu(QMenu *menu)
    : m_menu(menu)
{}

QMenu *ModelMenu::menu() const
{
    return m_menu;
}

std::shared_ptr<host::HostMenuItems> ModelMenu::menuItems()
{
    if (!m_menu)
        throw hostObjectGone();
    return std::make_shared<ModelMenuItems>(m_menu);
}

ModelMenuItems::ModelMenuItems(QMenu *menu)
    : m_menu(menu)
{}

QMenu *ModelMenuItems::liveMenu() const
{
    if (!m_menu)
        throw hostObjectGone();
    return m_menu;
}

qint32 ModelMenuItems::count()
{
    // Counts changes that still wait for an open menu to close, so an add-in sees its own
    // additions and removals at once.
    return qint32(entriesOf(*liveMenu()).size());
}

std::shared_ptr<host::HostMenuLine> ModelMenuItems::addLine(const QString &caption)
{
    // Checked before the action is created, so a refused caption leaves no stray child in the
    // menu.
    checkCaption(caption);
    QMenu *menu = liveMenu();
    auto *line = new QAction(menu);
    setMenuCaption(*menu, *line, caption);
    addEntry(*menu, line);
    return std::make_shared<ModelMenuLine>(line);
}

std::shared_ptr<host::HostMenu> ModelMenuItems::addMenu(const QString &caption)
{
    checkCaption(caption);
    QMenu *menu = liveMenu();
    auto *submenu = new QMenu(menu);
    setMenuCaption(*menu, *submenu->menuAction(), caption);
    addEntry(*menu, submenu->menuAction());
    return std::make_shared<ModelMenu>(submenu);
}

void ModelMenuItems::remove(const std::shared_ptr<host::HostMenuEntry> &entry)
{
    QMenu *menu = liveMenu();
    QAction *action = nullptr;
    if (auto line = std::dynamic_pointer_cast<ModelMenuLine>(entry))
        action = line->action();
    else if (auto submenu = std::dynamic_pointer_cast<ModelMenu>(entry); submenu && submenu->menu())
        action = submenu->menu()->menuAction();
    // A null entry, one of another kind or one whose Qt object is gone leaves action null and ends
    // here too. Since waiting changes count, a line added to an open menu can be removed before it
    // is shown, and one already taken out cannot be removed twice.
    if (!action || !entriesOf(*menu).contains(action))
        throw Error(platform::InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::hostmodel",
                                                "The entry to remove is not in this menu"));
    removeEntry(*menu, action);
}

ModelMenuLine::ModelMenuLine(QAction *action)
    : m_action(action)
{}

QAction *ModelMenuLine::action() const
{
    return m_action;
}

QAction *ModelMenuLine::liveAction() const
{
    if (!m_action)
        throw hostObjectGone();
    return m_action;
}

qint32 ModelMenuLine::connectEvents(const std::shared_ptr<host::ClickHandler> &handler)
{
    if (!handler)
        throw Error(platform::ObjectNotSet);
    const qint32 id = nextConnectionId();
    LineHandlers::of(liveAction(), true)->byId.emplace(id, handler);
    return id;
}

void ModelMenuLine::disconnectEvents(qint32 connectionId)
{
    // Looks without creating: a line that never had a handler raises the same error as an unknown
    // id.
    LineHandlers *handlers = LineHandlers::of(liveAction(), false);
    if (!handlers || handlers->byId.erase(connectionId) == 0)
        throw Error(
            platform::InvalidProcedureCall,
            QCoreApplication::translate("quelvar::hostmodel", "No handler is connected with id %1")
                .arg(connectionId));
}

void clickLine(QAction *line, ClickDone done)
{
    // A copy: a handler may disconnect itself or rebuild the menu while it runs.
    const QList<std::shared_ptr<host::ClickHandler>> handlers = connectedHandlers(line);
    // Shared with the callbacks of later handlers, which may answer after this function has
    // returned.
    auto click = std::make_shared<PendingClick>();
    click->outcomes.resize(size_t(handlers.size()));
    click->waiting = handlers.size() + 1; // one for this loop, so that done runs after it
    click->done = std::move(done);
    for (size_t i = 0; i < size_t(handlers.size()); ++i) {
        const auto &handler = handlers[qsizetype(i)];
        if (auto *later = dynamic_cast<host::AsyncClickHandler *>(handler.get())) {
            later->afterClickAsync(
                [click, i](const std::optional<Error> &outcome) { click->answered(i, outcome); });
            continue;
        }
        try {
            handler->AfterClick();
            // Cannot run done, because the loop's own count is still outstanding; an exception
            // from done is therefore not taken for this handler's.
            click->answered(i, std::nullopt);
        } catch (const std::exception &) {
            click->answered(i, platform::currentError([](const QString &text) {
                                return Error(platform::AutomationFailure, text);
                            }));
        }
    }
    // Gives up the loop's own count. With no handlers it is the only one, so done runs here with
    // an empty list.
    click->settle();
}

QList<std::shared_ptr<host::ClickHandler>> connectedHandlers(QAction *action)
{
    // Holding shared pointers keeps each handler alive through a click even if it is disconnected
    // meanwhile; one disconnected by an earlier handler is still called in that click.
    QList<std::shared_ptr<host::ClickHandler>> result;
    if (LineHandlers *handlers = LineHandlers::of(action, false)) {
        for (const auto &[id, handler] : handlers->byId)
            result.append(handler);
    }
    return result;
}

namespace {
void describeInto(QStringList &rows, const QMenu *menu, const QString &prefix)
{
    int position = 0;
    // Lists what the menu holds now, without changes that wait. actionAt reads the same list, so
    // positions agree as long as the menu does not change in between.
    for (QAction *action : menu->actions()) {
        const QString here = prefix + QString::number(++position);
        rows.append(here + u' ' + captionOf(*action));
        if (const QMenu *submenu = action->menu())
            describeInto(rows, submenu, here + u'.');
    }
}
} // namespace

QStringList describeMenu(const QMenu *menu)
{
    QStringList rows;
    describeInto(rows, menu, QString());
    return rows;
}

QAction *actionAt(const QMenu *menu, const QString &position)
{
    QAction *action = nullptr;
    for (const QString &part : position.split(u'.')) {
        bool ok = false;
        const int index = part.toInt(&ok) - 1;
        // For "2.3" the first part gives index 1 and moves menu to that entry's submenu, where
        // index 2 is taken. "0", an empty part or a number past the end gives nullptr, as does a
        // further part after a plain line, whose menu is null.
        if (!ok || !menu || index < 0 || index >= menu->actions().size())
            return nullptr;
        action = menu->actions().at(index);
        menu = action->menu();
    }
    return action;
}

} // namespace quelvar::hostmodel
