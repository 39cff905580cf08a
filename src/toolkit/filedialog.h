#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// The platform's common dialog control, for opening a file, on Qt's own file dialog.
namespace quelvar::toolkit {

// The open-file flags that the dialog honours. Other bits are accepted and have no effect.
enum FileOpenFlags : int {
    // Qt's dialog has no "open as read-only" box, so it is never shown, with or without this bit.
    cdlOFNHideReadOnly = 0x4,
    // Only a file that exists can be chosen.
    cdlOFNFileMustExist = 0x1000,
    // The modern dialog. Qt's own dialog is the only one there is, so every request gets it.
    cdlOFNExplorer = 0x80000,
};

class CommonDialog
{
public:
    // Pairs of description and patterns, "Programs (*.exe)|*.exe|All Files (*.*)|*.*"; patterns
    // of one pair are separated by ";". "*.*" means every file, with or without a period.
    QString Filter;
    // The pair selected at first, counted from 1; 0 or out of range selects the first.
    int FilterIndex = 0;
    QString DialogTitle;
    QString InitDir;
    // Cancelling raises Error 32755 "Cancel was selected." when set; otherwise it changes nothing.
    bool CancelError = false;
    int Flags = 0;
    // Before ShowOpen: the file selected at first (if any). After: the chosen file's full path.
    QString FileName;
    // After ShowOpen: the chosen file's name without its folder.
    QString FileTitle;

    // Shows the open dialog, modal, over parent.
    void ShowOpen(QWidget *parent = nullptr);
};

// The Qt name filters for a Filter: "Programs (*.exe)|*.exe|All Files (*.*)|*.*" gives
// "Programs (*.exe)" and "All Files (*)". A description without a pattern is dropped.
QStringList qtNameFilters(const QString &filter);

// Sets up Qt's dialog as ShowOpen shows it for these settings.
void configureFileDialog(QFileDialog &dialog, const CommonDialog &settings);

// Replaces the dialog that ShowOpen shows (tests choose a file or cancel without a window). The
// handler gives the chosen full path, or nothing to cancel; it may raise Error. Gives the handler
// that was in place; an empty handler restores the real dialog.
using OpenFileHandler
    = std::function<std::optional<QString>(const CommonDialog &settings, QWidget *parent)>;
OpenFileHandler setOpenFileHandler(OpenFileHandler handler);

} // namespace quelvar::toolkit
