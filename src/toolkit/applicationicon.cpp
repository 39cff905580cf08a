#include "applicationicon.h"

namespace quelvar::toolkit {

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/quelvar/quelvar-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace quelvar::toolkit
