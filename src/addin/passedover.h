#pragma once

#include <QStringList>

// Word of the lines of the program list that a read passed over as no program.
namespace quelvar::addin {

// Shows one message naming those of passedOver (store::readAllPrograms() words them) that this
// process has not told of yet: the list is read at every build of the menu and every refill of
// the programs window, and a line nobody has mended yet is told of once. Nothing when all were.
void tellPassedOver(const QStringList &passedOver);

} // namespace quelvar::addin
