/*
 * Sets up and clears the menu, host model and process-wide menu state that the add-in tests use,
 * and reads the submenu's captions back.
 */
#include "addinfixture.h"

#include "addin/menustate.h"

#include <QAction>
#include <QCoreApplication>

namespace quelvar::test {

AddInTest::AddInTest()
{
    addInMenu.addAction(QStringLiteral("&Add-In Manager..."));
    host = std::make_shared<hostmodel::ModelApplication>(&addInMenu);
    addin::resetMenuState();
    addin::setAddInWindows(windows);
}

AddInTest::~AddInTest()
{
    addin::resetMenuState();
    addin::setAddInWindows(nullptr);
    // Objects handed to deleteLater() go now instead of living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AddInTest::storePrograms(int count, const QString &command)
{
    // Three digits with leading zeros: 7 gives "Program 007", so order by name is order by number.
    for (int i = 0; i < count; ++i)
        store::saveProgram({QStringLiteral("Program %1").arg(i, 3, 10, QLatin1Char('0')), command});
}

QStringList AddInTest::submenuCaptions() const
{
    QStringList captions;
    const QList<QAction *> actions = addInMenu.actions();
    if (actions.size() < 2 || !actions.last()->menu())
        return captions;
    for (QAction *line : actions.last()->menu()->actions())
        captions.append(line->text());
    return captions;
}

} // namespace quelvar::test
