#include "heldchanges.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace quelvar::hostmodel {

namespace {

void removeNow(QMenu &menu, QAction *action)
{
    menu.removeAction(action);
    if (QMenu *submenu = action->menu())
        submenu->deleteLater();
    else
        action->deleteLater();
}

// The changes that wait for one open menu, in the order they were made; a child of the menu.
class HeldChanges : public QObject
{
public:
    explicit HeldChanges(QMenu *menu)
        : QObject(menu)
        , m_menu(menu)
    {
        setObjectName(QStringLiteral("quelvar-held-changes"));
        m_longest.setSingleShot(true);
        m_longest.setInterval(kLongestHoldMs);
        connect(&m_longest, &QTimer::timeout, this, &HeldChanges::apply);
        // Nobody sees a closed menu change.
        connect(menu, &QMenu::aboutToHide, this, &HeldChanges::apply);
        all().append(this);
    }
    ~HeldChanges() override { all().removeAll(this); }

    static QList<QPointer<HeldChanges>> &all()
    {
        static QList<QPointer<HeldChanges>> held;
        return held;
    }

    static HeldChanges *of(QMenu &menu, bool create)
    {
        auto *held = menu.findChild<HeldChanges *>(QStringLiteral("quelvar-held-changes"),
                                                   Qt::FindDirectChildrenOnly);
        if (!held && create)
            held = new HeldChanges(&menu);
        return held;
    }

    bool waiting() const { return !m_changes.empty(); }

    void hold(bool add, QAction *action)
    {
        m_changes.push_back({add, action});
        m_longest.start();
    }

    QList<QAction *> entries() const
    {
        QList<QAction *> entries = m_menu->actions();
        for (const Change &change : m_changes) {
            if (!change.action)
                continue;
            if (change.add)
                entries.append(change.action);
            else
                entries.removeOne(change.action);
        }
        return entries;
    }

    // All in one go, within one event: nothing is drawn in between. An open menu takes a new
    // size at each line it gains or loses, and each goes to the window system at once: it keeps
    // its size meanwhile and takes the new one once.
    void apply()
    {
        m_longest.stop();
        const bool shown = m_menu->isVisible();
        const QSize minimum = m_menu->minimumSize();
        const QSize maximum = m_menu->maximumSize();
        if (shown)
            m_menu->setFixedSize(m_menu->size());
        for (const Change &change : std::exchange(m_changes, {})) {
            if (!change.action)
                continue;
            if (change.add)
                m_menu->addAction(change.action);
            else
                removeNow(*m_menu, change.action);
        }
        if (shown) {
            m_menu->setMinimumSize(minimum);
            m_menu->setMaximumSize(maximum);
            m_menu->resize(m_menu->sizeHint());
        }
    }

private:
    struct Change
    {
        bool add;
        QPointer<QAction> action;
    };
    QMenu *m_menu;
    std::vector<Change> m_changes;
    QTimer m_longest;
};

// The changes of menu wait while it is open, and after a change that waits, so that they keep
// their order.
HeldChanges *heldFor(QMenu &menu)
{
    HeldChanges *held = HeldChanges::of(menu, false);
    if (held && held->waiting())
        return held;
    return menu.isVisible() ? HeldChanges::of(menu, true) : nullptr;
}

} // namespace

QList<QAction *> entriesOf(QMenu &menu)
{
    const HeldChanges *held = HeldChanges::of(menu, false);
    return held && held->waiting() ? held->entries() : menu.actions();
}

void addEntry(QMenu &menu, QAction *action)
{
    if (HeldChanges *held = heldFor(menu))
        held->hold(true, action);
    else
        menu.addAction(action);
}

void removeEntry(QMenu &menu, QAction *action)
{
    if (HeldChanges *held = heldFor(menu))
        held->hold(false, action);
    else
        removeNow(menu, action);
}

void applyHeldMenuChanges()
{
    for (const QPointer<HeldChanges> &held : QList(HeldChanges::all())) {
        if (held)
            held->apply();
    }
}

} // namespace quelvar::hostmodel
