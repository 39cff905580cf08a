#include "listfollower.h"

#include "addinwindows.h"
#include "menuprograms.h"
#include "menustate.h"
#include "passedover.h"
#include "pathwatch.h"
#include "quelvarclass.h"

#include "files/settings.h"
#include "store/programstore.h"
#include "toolkit/application.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace quelvar::addin {

namespace {

// What tells one state of the list's file from another without reading it. A save replaces the
// file (a new inode); a hand edit in place changes its times; a file that goes reads as absent.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const QString &path)
    {
        struct stat status
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return {};
        return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }

    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        const auto same = [](const timespec &x, const timespec &y) {
            return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
        };
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode
               && a.size == b.size && same(a.modified, b.modified) && same(a.changed, b.changed);
    }
};

FileIdentity identityNow()
{
    return FileIdentity::of(store::programListFilePath());
}

// The list's file as the last build of the submenu found it, whoever made the build.
FileIdentity &menuBuiltFrom()
{
    static FileIdentity identity;
    return identity;
}

// The submenu and the programs window show the list anew from one read of it: a list that cannot
// be read is said once, and both stay as they were.
void showTheListAgain(bool rebuildMenu)
{
    struct Shown
    {
        store::ProgramSelection menu;
        std::optional<QList<store::ProgramEntry>> window; // every program, for a loaded window
    };
    std::optional<Shown> shown;
    toolkit::runHandler([&] {
        const bool window = addInWindows().programsWindowLoaded();
        if (!rebuildMenu && !window)
            return;
        if (rebuildMenu)
            noteMenuBuildReadsTheList();
        if (!window) {
            shown = Shown{readMenuPrograms(), std::nullopt};
            return;
        }
        QList<store::ProgramEntry> all;
        store::ProgramSelection menu = readAllMenuPrograms(all);
        shown = Shown{std::move(menu), std::move(all)};
    });
    if (!shown)
        return;
    if (rebuildMenu)
        toolkit::runHandler(
            [&] { std::make_shared<QuelvarClass>()->AddMenuItemsFrom(shown->menu); });
    if (shown->window) {
        toolkit::runHandler([&] {
            // Said once whoever reads them: the build above has, if there was one.
            tellPassedOver(shown->menu.passedOver);
            addInWindows().refillProgramsWindow(*shown->window);
        });
    }
}

// Made once per process and kept: closing a kernel watch waits for every reader of the file
// system's events to pass, milliseconds on a busy machine, which a host waiting for the next
// connection would wait too. Between connections it watches nothing.
class ListFollower : public QObject
{
public:
    explicit ListFollower(QObject *parent)
        : QObject(parent)
        , m_watch([this] { changed(); })
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kListSettleMs);
        connect(&m_settle, &QTimer::timeout, this, &ListFollower::settled);
    }

    void start()
    {
        if (m_following)
            return;
        m_following = true;
        m_seen = identityNow();
        // From the config home's own folder: a dotfile manager replaces the config home itself
        // with a link.
        m_watch.watch(store::programListFilePath(), QFileInfo(files::settingsHome()).path());
    }

    // No more rebuilds from now on, also when called from inside one (a build's message box runs
    // an event loop, in which the host may disconnect).
    void stop()
    {
        m_following = false;
        m_settle.stop();
        m_watch.clear();
    }

private:
    // Each change starts the quiet time again: a burst gives one rebuild, after its last change.
    void changed()
    {
        if (m_following)
            m_settle.start();
    }

    void settled()
    {
        if (!m_following)
            return;
        // A modal dialog's event loop may be running inside a click or a build: the rebuild
        // comes after it, from the loop that runs nothing else.
        if (QGuiApplication::modalWindow()) {
            m_settle.start();
            return;
        }
        const FileIdentity now = identityNow();
        // Other files of the folder (a lock, a save's temporary file, "VB.INI") are no change.
        if (now == m_seen)
            return;
        m_seen = now;
        // A build since the change (Close after the window's own change, the host's) has it
        // already: a second one would only take the lines from under a user in the menu.
        showTheListAgain(menuState().gProgramMenu && now != menuBuiltFrom());
    }

    bool m_following = false;
    FileIdentity m_seen;
    PathWatch m_watch;
    QTimer m_settle;
};

// Owned by the application: an add-in whose host died ends without a disconnect, and the watch
// goes with the application, before the toolkit it needs.
QPointer<ListFollower> &follower()
{
    static QPointer<ListFollower> instance;
    return instance;
}

} // namespace

void followTheList()
{
    if (!follower())
        follower() = new ListFollower(QCoreApplication::instance());
    follower()->start();
}

void noteMenuBuildReadsTheList()
{
    menuBuiltFrom() = identityNow();
}

void stopFollowingTheList()
{
    if (follower())
        follower()->stop();
}

} // namespace quelvar::addin
