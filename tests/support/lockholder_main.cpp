// quelvar-test-lock-holder FILE: takes FILE's lock for a change of it, says "holding" on its
// standard output and holds the lock until it is ended; status 1 when the lock cannot be taken.

#include "files/filetransaction.h"
#include "platform/error.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    // A test may stop this holder. Started from a shell that ends meanwhile (a background ctest),
    // its process group is orphaned and the kernel hangs up on every stopped process in it:
    // the holder stays, holding the lock, as the test means it to.
    std::signal(SIGHUP, SIG_IGN);
    try {
        quelvar::files::changeFile(QString::fromLocal8Bit(argv[1]),
                                   [](const std::optional<QByteArray> &) {
                                       std::puts("holding");
                                       std::fflush(stdout);
                                       while (true)
                                           ::pause();
                                       return std::optional<QByteArray>();
                                   });
    } catch (const quelvar::platform::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
