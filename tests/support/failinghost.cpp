/*
 * Wraps a host so that one chosen call fails, either by raising an error or by returning no
 * object. failingHost() wraps the application, and the menus, item lists and lines obtained
 * through it are wrapped in turn, all sharing one FaultPlan. A call is counted and logged by the
 * plan before it is passed on, so a call that fails never reaches the wrapped host. Objects handed
 * back for removal are unwrapped first.
 */
#include "failinghost.h"

#include "platform/error.h"

#include <map>

namespace quelvar::test {

// Counts before comparing, so the first call is number 1. With failAtCall 3 and Fault::Raise,
// calls 1 and 2 pass, call 3 throws, and a fourth would pass again. The failing call is in the log
// too.
void FaultPlan::call(const QString &what)
{
    log.append(what);
    if (++calls == failAtCall && fault == Fault::Raise)
        throw platform::Error(
            440, QStringLiteral("The host failed at call %1 (%2)").arg(calls).arg(what));
}

// For calls that return an object: true tells the caller to return null. The call's number goes
// into objectCalls, which thus lists where Fault::Nothing can take effect. A call that raises
// leaves before that and is not listed.
bool FaultPlan::objectCall(const QString &what)
{
    call(what);
    objectCalls.append(calls);
    return calls == failAtCall && fault == Fault::Nothing;
}

// Starts the numbering again at 1 but keeps the chosen fault, its position and any connection ids
// not yet handed out.
void FaultPlan::restart()
{
    calls = 0;
    log.clear();
    objectCalls.clear();
}

namespace {

using PlanPtr = std::shared_ptr<FaultPlan>;

class FailingLine : public host::HostMenuLine
{
public:
    FailingLine(std::shared_ptr<host::HostMenuLine> inner, PlanPtr plan)
        : inner(std::move(inner))
        , plan(std::move(plan))
    {}
    qint32 connectEvents(const std::shared_ptr<host::ClickHandler> &handler) override
    {
        plan->call(QStringLiteral("connectEvents"));
        // The real connection is made first, and only its id is exchanged. If the inner line
        // returns 1 and the plan holds 7, the caller gets 7 and innerIds maps 7 to 1, so
        // disconnecting 7 ends connection 1.
        const qint32 innerId = inner->connectEvents(handler);
        if (plan->connectionIds.isEmpty())
            return innerId;
        const qint32 id = plan->connectionIds.takeFirst();
        innerIds[id] = innerId;
        return id;
    }
    void disconnectEvents(qint32 id) override
    {
        plan->call(QStringLiteral("disconnectEvents %1").arg(id));
        // An id that was not exchanged is passed on as it is, which covers both untouched
        // connections and ids the inner line never gave.
        const auto handedOut = innerIds.find(id);
        inner->disconnectEvents(handedOut == innerIds.end() ? id : handedOut->second);
    }
    std::shared_ptr<host::HostMenuLine> inner;
    PlanPtr plan;
    // Belongs to this wrapper alone: an exchanged id must be disconnected through the same wrapper
    // that handed it out.
    std::map<qint32, qint32> innerIds; // by the id handed out
};

class FailingMenu : public host::HostMenu
{
public:
    FailingMenu(std::shared_ptr<host::HostMenu> inner, PlanPtr plan)
        : inner(std::move(inner))
        , plan(std::move(plan))
    {}
    // Defined below FailingItems, because it creates one and needs the complete class.
    std::shared_ptr<host::HostMenuItems> menuItems() override;
    std::shared_ptr<host::HostMenu> inner;
    PlanPtr plan;
};

class FailingItems : public host::HostMenuItems
{
public:
    FailingItems(std::shared_ptr<host::HostMenuItems> inner, PlanPtr plan)
        : inner(std::move(inner))
        , plan(std::move(plan))
    {}
    qint32 count() override
    {
        plan->call(QStringLiteral("count"));
        return inner->count();
    }
    std::shared_ptr<host::HostMenuLine> addLine(const QString &caption) override
    {
        if (plan->objectCall(QStringLiteral("addLine ") + caption))
            return nullptr;
        return std::make_shared<FailingLine>(inner->addLine(caption), plan);
    }
    std::shared_ptr<host::HostMenu> addMenu(const QString &caption) override
    {
        if (plan->objectCall(QStringLiteral("addMenu ") + caption))
            return nullptr;
        return std::make_shared<FailingMenu>(inner->addMenu(caption), plan);
    }
    void remove(const std::shared_ptr<host::HostMenuEntry> &entry) override
    {
        plan->call(QStringLiteral("remove"));
        // The inner list knows only its own entries, so a wrapper must be opened before it is
        // passed on. Anything else, null included, goes through unchanged.
        if (auto line = std::dynamic_pointer_cast<FailingLine>(entry))
            inner->remove(line->inner);
        else if (auto menu = std::dynamic_pointer_cast<FailingMenu>(entry))
            inner->remove(menu->inner);
        else
            inner->remove(entry);
    }
    std::shared_ptr<host::HostMenuItems> inner;
    PlanPtr plan;
};

std::shared_ptr<host::HostMenuItems> FailingMenu::menuItems()
{
    if (plan->objectCall(QStringLiteral("menuItems")))
        return nullptr;
    return std::make_shared<FailingItems>(inner->menuItems(), plan);
}

class FailingApplication : public host::HostApplication
{
public:
    FailingApplication(std::shared_ptr<host::HostApplication> inner, PlanPtr plan)
        : inner(std::move(inner))
        , plan(std::move(plan))
    {}
    std::shared_ptr<host::HostMenu> addInMenu() override
    {
        if (plan->objectCall(QStringLiteral("addInMenu")))
            return nullptr;
        return std::make_shared<FailingMenu>(inner->addInMenu(), plan);
    }
    std::shared_ptr<host::HostApplication> inner;
    PlanPtr plan;
};

} // namespace

// The wrappers share ownership of the plan, so a test that keeps its own pointer can read the log
// or move the fault while the host is in use.
std::shared_ptr<host::HostApplication> failingHost(std::shared_ptr<host::HostApplication> inner,
                                                   std::shared_ptr<FaultPlan> plan)
{
    return std::make_shared<FailingApplication>(std::move(inner), std::move(plan));
}

} // namespace quelvar::test
