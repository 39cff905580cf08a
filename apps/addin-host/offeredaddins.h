#pragma once

#include <QList>
#include <QString>

// What the Add-In Manager offers, as its window and the script's `addins` both show it.
namespace quelvar::addinhost {

class AddInLoader;

// What a user knows an add-in by: the description of its class record, else its programmatic
// name. The Add-In Manager's rows and the host's messages about an add-in both say it so.
QString addInCaption(const QString &progId, const QString &description);
// The same, the description looked up as a load finds the class; the programmatic name when it
// cannot be read.
QString addInCaption(const QString &progId);

struct OfferedAddIn
{
    // Why the host offers it, which also decides what OK writes for it.
    enum class Source {
        HostIni,    // an entry of "VB.INI": OK writes its 1 or 0
        Registry,   // a registered class without an entry: checking it writes its entry
        CommandLine // loaded with --load only, neither registered nor in "VB.INI"
    };

    QString progId;
    QString description; // its type library's description; empty when its record has none
    bool loaded = false;
    Source source = Source::HostIni;

    // What a user knows it by.
    QString caption() const { return addInCaption(progId, description); }
};

// Every add-in offered, each once: the entries of "VB.INI" in the file's order, then the
// registered classes that have no entry there, by programmatic name, then the add-ins loaded
// from the command line only, in the order they were loaded. Raises the class registry's and
// the profile functions' errors.
QList<OfferedAddIn> offeredAddIns(const AddInLoader &loader);

} // namespace quelvar::addinhost
