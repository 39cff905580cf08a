/*
 * Filters the lines through a process-wide set and shows the rest joined.
 */
#include "passedover.h"

#include "toolkit/messagebox.h"

#include <QSet>

namespace quelvar::addin {

namespace {
QSet<QString> &toldAlready()
{
    static QSet<QString> told;
    return told;
}
} // namespace

void tellPassedOver(const QStringList &passedOver)
{
    QStringList untold;
    for (const QString &line : passedOver) {
        if (!toldAlready().contains(line)) {
            // Marked before the message shows, so a duplicate or a call from its event loop stays
            // silent.
            toldAlready().insert(line);
            untold.append(line);
        }
    }
    if (!untold.isEmpty())
        toolkit::MsgBox(untold.join(u'\n'));
}

} // namespace quelvar::addin
