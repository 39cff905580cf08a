#pragma once

#include <QList>
#include <QString>

// The host's own configuration: which add-ins it offers and which it loads at start-up, in
// section "Add-Ins32" of "VB.INI" in the Windows directory. An entry of 1 is loaded at start-up;
// any other value is offered but not loaded.
namespace quelvar::addinhost {

struct AddInEntry
{
    QString progId;
    QString value;

    bool loadAtStartup() const { return value.trimmed() == QLatin1String("1"); }
};

// Every entry of the section, in the order of the file, each key once (as the profile functions
// list them).
QList<AddInEntry> addInEntries();

// Writes 1 or 0 for the entry. Raises Error 75 naming the entry, the file and the reason when the
// file cannot be written.
void setLoadAtStartup(const QString &progId, bool load);
// Raises the Error setLoadAtStartup would when the file plainly cannot be written now (a folder
// in its place, no permission), and writes nothing.
void checkLoadAtStartupCanBeWritten(const QString &progId);

// A write waits up to files::kLockPatienceMs for another process that holds the file's lock
// (another host, an add-in registering itself), and the window that asked cannot paint
// meanwhile: from this call on, the busy pointer shows over the host's windows while a write of
// the process waits.
void showBusyPointerWhileWritesWait();

} // namespace quelvar::addinhost
