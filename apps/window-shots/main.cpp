// Renders the add-in's three windows, offscreen, in the user's language, to DIR/frmMaint.png,
// DIR/frmQuelvar.png and DIR/frmStdAboutBox.png: the dialog with an entry typed in, the programs
// window with three programs, the about box filled. The programs live in a store of its own in a
// temporary folder, so the user's list is never touched.

#include "store/programstore.h"
#include "toolkit/application.h"
#include "toolkit/messagebox.h"
#include "toolkit/translations.h"
#include "windows/aboutclass.h"
#include "windows/frmmaint.h"
#include "windows/frmquelvar.h"
#include "windows/frmstdaboutbox.h"
#include "windows/windowsinstaller.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget &window, const QDir &folder)
{
    window.show();
    QCoreApplication::processEvents();
    const QString file = folder.filePath(window.objectName() + QStringLiteral(".png"));
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "window-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The programs the shots show, in the temporary store.
void savePrograms()
{
    using namespace quelvar;
    toolkit::runHandler([] {
        store::saveProgram({QStringLiteral("&Notepad"), QStringLiteral("/usr/bin/notepad")});
        store::saveProgram(
            {QStringLiteral("calculator"), QStringLiteral("/usr/bin/gnome-calculator")});
        store::saveProgram({QStringLiteral("&Image Editor"), QStringLiteral("/usr/bin/gimp")});
    });
}

// Each window as the shots show it, saved to folder; false when one could not be written.
bool saveWindows(const QDir &folder)
{
    using namespace quelvar;
    bool saved = true;
    toolkit::runHandler([&] {
        windows::frmMaint &dialog = windows::frmMaint::instance();
        dialog.txtProgram->setText(QStringLiteral("/usr/bin/gnome-calculator"));
        dialog.txtCaption->setText(QStringLiteral("&gnome-calculator"));
        saved = save(dialog, folder) && saved;

        windows::frmQuelvar &programs = windows::frmQuelvar::instance();
        programs.lstPrograms->setCurrentRow(1);
        saved = save(programs, folder) && saved;

        windows::AboutClass().AfterClick();
        saved = save(windows::frmStdAboutBox::instance(), folder) && saved;
    });
    windows::unloadAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace quelvar;

    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    toolkit::Application app(argc, argv);
    // In the user's language, as the add-in shows them.
    toolkit::installTranslations();
    int failures = 0;
    toolkit::setMessageBoxHandler([&failures](const QString &text) {
        std::fprintf(stderr, "window-shots: %s\n", qPrintable(text));
        ++failures;
    });

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "window-shots: cannot make %s\n", argv[1]);
        return 1;
    }

    savePrograms();
    const bool saved = saveWindows(folder);
    return saved && failures == 0 ? 0 : 1;
}
