#include "standarddescriptors.h"

#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace quelvar::platform {

void reserveStandardDescriptors()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1)
            continue;
        const int reserved = ::open("/dev/null", O_RDONLY);
        // The lowest free number, which is this one while those below it are open.
        if (reserved >= 0 && reserved != descriptor) {
            ::dup2(reserved, descriptor);
            ::close(reserved);
        }
    }
}

} // namespace quelvar::platform
