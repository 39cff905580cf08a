// bench-growth-plain add CAPTION COMMAND | delete CAPTION: the least a program must do to change
// one program of the list, in plain C++ with no Qt: read the file whole, find the line, write
// the bytes before it, the new line (or none) and the bytes after it straight from the buffer
// read, fsync, rename over the list and fsync the folder. Any save that keeps the rest of the
// file as it was and survives a kill at any moment does all of this; nothing less is a save.

#include "floors/plainfloors.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace quelvar::bench::plain;

int main(int argc, char **argv)
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (!config)
        return 2;
    const std::string path = std::string(config) + "/Quelvar/settings.ini";
    const bool adding = argc == 4 && std::strcmp(argv[1], "add") == 0;
    const bool deleting = argc == 3 && std::strcmp(argv[1], "delete") == 0;
    if (!adding && !deleting)
        return 2;
    const FileBytes file(path.c_str());
    if (!file.ok())
        return 1;
    const std::string_view bytes = file.bytes();
    const size_t at = findEntry(bytes, argv[2]);
    if (deleting) {
        if (at == std::string_view::npos)
            return 1;
        return writeSyncRename(path.c_str(),
                               {bytes.substr(0, at), bytes.substr(lineEnd(bytes, at))})
                   ? 0
                   : 1;
    }
    const std::string line = std::string(argv[2]) + '=' + argv[3] + '\n';
    if (at == std::string_view::npos)
        return writeSyncRename(path.c_str(), {bytes, line}) ? 0 : 1;
    return writeSyncRename(path.c_str(),
                           {bytes.substr(0, at), line, bytes.substr(lineEnd(bytes, at))})
               ? 0
               : 1;
}
