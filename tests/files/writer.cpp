// quelvar-profile-writer FILE SECTION PREFIX COUNT: writes the keys PREFIX0000, PREFIX0001, ...
// into SECTION of FILE through the profile functions, one call each; status 1 at the first call
// that gives false.

#include "files/profile.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        const QByteArray key = argv[3] + QByteArray::number(i).rightJustified(4, '0');
        if (!quelvar::files::WritePrivateProfileStringA(argv[2], key, "1", argv[1])) {
            std::fprintf(stderr, "writing %s failed\n", key.constData());
            return 1;
        }
    }
    return 0;
}
