#pragma once

#include "desktop.h"

#include "support/isolation.h"
#include "support/qtprinters.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

// One user journey: the real build/addin-host and build/quelvar on this process's X server, in a
// home of the test's own. The add-in is started through a wrapper that records its exit status;
// at the end every journey checks that the host and each add-in process ended with 0 and that
// nothing they started is left. On a failure the screen is kept in a folder the failure names.
namespace quelvar::journeys {

inline const QString kHostTitle = QStringLiteral("^Development Environment$");
inline const QString kProgramsTitle = QStringLiteral("^Quelvar Programs$");
inline const QString kDialogTitle = QStringLiteral("^Add new program\\.\\.\\.$");
inline const QString kAboutTitle = QStringLiteral("^About Quelvar$");
inline const QString kMessageTitle = QStringLiteral("^Quelvar$"); // the add-in's message boxes
inline const QString kBrowseTitle = QStringLiteral("^Choose Program$");
inline const QString kManagerTitle = QStringLiteral("^Add-In Manager$");

// What the helpers find the host by, in the language it speaks: its window's title and the access
// keys of its menus.
struct HostTexts
{
    QString title;
    QString fileMenuKey;
    QString exitKey;
    QString addInsMenuKey;
};
inline const HostTexts kEnglishHost{
    kHostTitle, QStringLiteral("alt+f"), QStringLiteral("x"), QStringLiteral("alt+a")};

// Places in the add-in's windows, in pixels of their client areas (designed in twips, 15 a pixel
// at the 96 DPI of the test's screen).
inline constexpr QPoint kTxtProgram{150, 15};
inline constexpr QPoint kBrowseButton{265, 16};
inline constexpr QPoint kTxtCaption{150, 40};
inline constexpr QPoint kLstPrograms{110, 10}; // the first row
inline constexpr QRect kLblComments{2, 67, 257, 87};
inline constexpr QPoint kLblCopyright{90, 170};
inline constexpr QPoint kLblApp{130, 20};

// Where the journeys cannot run at all (no X server), why: every Journey then skips with it.
void skipEveryJourney(const QString &why);
QString everyJourneySkipped();

class Journey : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A copy of the test recorder at path (under the home folder when relative).
    QString recorderAt(const QString &path);
    void storePrograms(const QList<QPair<QString, QString>> &programs);
    // The store as caption → command.
    QMap<QString, QString> storedPrograms();
    // Quelvar's value in VB.INI's [Add-Ins32].
    QString hostIniValue();

    // Starts the host and waits for its window; with Quelvar loaded, also for its submenu unless
    // a message box of the add-in is expected to come first (it takes the focus from the menus).
    // HostMessageShown: a box of the host's comes with its window (the two share the title; the
    // window is the larger).
    enum class AtLoad { SubmenuShown, MessageShown, HostMessageShown };
    void startHost(bool loadQuelvar = true, AtLoad atLoad = AtLoad::SubmenuShown);
    // Only starts the host's process, in the environment given (this process's by default).
    void startHostProcess(const QStringList &arguments,
                          const QProcessEnvironment &environment
                          = QProcessEnvironment::systemEnvironment());
    // What the host (and, unless the add-in's goes to a file of its own, the add-in) wrote to
    // standard error so far.
    QByteArray hostErrors();
    // The lines of the Quelvar submenu once the add-in's menu is built, after waiting for it
    // (0 when the host shows no Quelvar submenu within the timeout).
    int waitForQuelvarSubmenu(int expectedLines = -1);
    // The host's "&Add-Ins" menu opened (the first line is selected), or nothing.
    std::optional<QRect> openAddInsMenu();
    int addInsMenuLines();
    // Opens the Quelvar submenu and presses the access key of one of its lines.
    void chooseFromQuelvarMenu(const QString &accessKey);
    // Chooses a line and waits for the window it shows; activated.
    std::optional<WindowId> openFromQuelvarMenu(const QString &accessKey, const QString &title);
    // The programs window, then its New... dialog, both up and the dialog focused; the dialog is
    // empty when it did not come (a failure is recorded).
    std::pair<WindowId, WindowId> openAddProgramDialog();
    // Chooses path with the add-program dialog's "..." button: the file dialog comes, takes the
    // path in its file name box, and goes. False when it did not come or did not go.
    bool chooseFileThroughBrowse(const WindowId &dialog, const QString &path);
    // Clicks field of window and types text over what it holds.
    void typeInto(const WindowId &window, QPoint field, const QString &text);
    void closeMenus();
    // The Add-In Manager, from the host's menu by keyboard.
    std::optional<WindowId> openAddInManager();

    // Texts as a user copies them: a text box (clicked first), the programs window's rows, the
    // text of a message box.
    QString fieldText(const WindowId &window, QPoint field);
    QStringList listRows(const WindowId &programsWindow);
    QString messageText(const WindowId &box);
    // Dismisses the message box with Enter and waits until it is gone.
    void dismissMessage(const WindowId &box);
    // A message box of the host's own (captioned with the host window's title), once one shows.
    std::optional<WindowId> waitForHostMessage();
    void dismissHostMessage(const WindowId &box);

    // The add-in processes running below the host now.
    QList<qint64> addInProcesses();
    // The exit statuses the wrapper recorded, one per add-in process that ended.
    QStringList exitStatuses();
    bool waitForExitStatuses(int count);

    // File > Exit, as a user leaves; waits for the host to end.
    void exitHostByMenu();
    bool waitForHostEnd();
    bool hostRuns() const { return m_host.state() != QProcess::NotRunning; }
    // Kept as evidence in the failure folder (the screen, at the moment a check failed).
    void keepScreen(const QString &name);
    QString failureFolder() const { return m_failureFolder; }
    // Where the test recorder writes when a program line starts it.
    QString recordFile() const { return m_recordFile; }
    // Set in the host's environment, the add-in's standard error goes to this file instead.
    static constexpr char kAddInErrorsVariable[] = "QUELVAR_JOURNEY_ADDIN_ERRORS";
    // A process of the test's own (a compositor) that is not left over when the journey ends.
    void keepChild(qint64 pid) { m_ownChildren.append(pid); }

    WindowId m_hostWindow;
    // Set by a journey whose add-in processes the host ends itself: their exit statuses go
    // unrecorded, so none need be there at the end.
    bool m_addInsEndedByHost = false;
    // Set before startHost for a host that speaks another language.
    HostTexts m_hostTexts = kEnglishHost;

private:
    void endEverything();
    void checkEverythingEnded();
    int popupLineHeight();

    std::unique_ptr<test::IsolatedEnvironment> m_environment;
    QProcess m_host;
    QString m_statusFile;
    QString m_recordFile;
    QString m_failureFolder;
    QList<qint64> ownChildren() const;

    QList<qint64> m_seenAddIns;
    QList<qint64> m_ownChildren;
    QByteArray m_hostErrors;
    int m_lineHeight = 0;
    int m_shots = 0;
};

} // namespace quelvar::journeys
