// Says "started" by writing its process id to the FIFO named by its argument, and ends. It inherits
// no descriptor from a Quelvar start, so it opens the FIFO itself.

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const int fd = open(argv[1], O_WRONLY);
    if (fd < 0)
        return 3;
    const pid_t self = getpid(); // smaller than PIPE_BUF: written whole
    return write(fd, &self, sizeof self) == sizeof self ? 0 : 4;
}
