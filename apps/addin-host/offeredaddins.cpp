/*
 * Gathers the add-ins the host can offer and the caption shown for each. Three sources are merged
 * in a fixed order, and a programmatic name taken from an earlier one is skipped in the later
 * ones, so the first source to name an add-in also decides its Source value. The result is a
 * snapshot: its loaded flags are those of the moment of the call.
 */
#include "offeredaddins.h"

#include "addinloader.h"
#include "hostconfig.h"

#include "automation/classregistry.h"

#include <algorithm>

namespace quelvar::addinhost {

QString addInCaption(const QString &progId, const QString &description)
{
    // A description of blanks alone counts as none, so it gives the programmatic name and not an
    // empty caption.
    const QString trimmed = description.trimmed();
    return trimmed.isEmpty() ? progId : trimmed;
}

QString addInCaption(const QString &progId)
{
    try {
        const auto record = automation::findClass(progId);
        return addInCaption(progId, record ? record->description : QString());
    } catch (const std::exception &) {
        return progId; // a record that cannot be read is told of where it is loaded
    }
}

QList<OfferedAddIn> offeredAddIns(const AddInLoader &loader)
{
    using Source = OfferedAddIn::Source;
    QList<OfferedAddIn> offered;
    // Names that differ only in case are one add-in: after an entry "Foo.Bar", a registered
    // "foo.bar" is skipped.
    const auto isOffered = [&offered](const QString &progId) {
        return std::any_of(offered.cbegin(), offered.cend(), [&](const OfferedAddIn &addIn) {
            return addIn.progId.compare(progId, Qt::CaseInsensitive) == 0;
        });
    };
    const auto offer = [&](const QString &progId, const QString &description, Source source) {
        offered.append({progId, description.trimmed(), loader.isLoaded(progId), source});
    };

    for (const AddInEntry &entry : addInEntries()) {
        if (isOffered(entry.progId))
            continue;
        // An entry without a class record is still offered, with an empty description.
        const auto record = automation::findClass(entry.progId);
        offer(entry.progId, record ? record->description : QString(), Source::HostIni);
    }
    for (const automation::ClassRecord &record : automation::registeredClasses()) {
        if (!isOffered(record.progId))
            offer(record.progId, record.description, Source::Registry);
    }
    // So that an add-in loaded with --load can be unloaded here too.
    for (const QString &progId : loader.loaded()) {
        if (!isOffered(progId))
            offer(progId, QString(), Source::CommandLine);
    }
    return offered;
}

} // namespace quelvar::addinhost
