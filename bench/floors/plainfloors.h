#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

// The least any program must do to read or change a program list, in plain C++ with no Qt, for
// the benchmarks to measure Quelvar against: one read of the whole file, views into its bytes
// instead of copies or decoded texts, and a save that writes the same bytes out once.
namespace quelvar::bench::plain {

// A file's bytes, read whole with as few read(2) calls as its size allows.
class FileBytes
{
public:
    explicit FileBytes(const char *path);
    bool ok() const { return m_ok; }
    std::string_view bytes() const { return {m_bytes.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_bytes; // not zeroed first: every byte is read over
    size_t m_size = 0;
    bool m_ok = false;
};

// Each line of bytes that holds "=" (a header holds none), without its line end, as a view.
std::vector<std::string_view> entryLines(std::string_view bytes);

// The key of such a line: the bytes before its first "=".
std::string_view keyOf(std::string_view line);

// The C locale's order of two keys, on their bytes: ASCII letters without regard to case, then
// as they are. Enough for a floor's partial sort of ASCII captions.
bool keyBefore(std::string_view a, std::string_view b);

// Writes pieces, one after the other, over path the way that loses nothing when it is killed:
// a temporary file beside it (writev), fsync, rename over path, fsync of the folder, so that the
// rename itself is on the disk. No lock, no checks beyond the calls' results.
bool writeSyncRename(const char *path, std::initializer_list<std::string_view> pieces);

// Where "\nKEY=" or a first line "KEY=" starts a line of bytes; npos when no line has that key.
size_t findEntry(std::string_view bytes, std::string_view key);

// The end of the line that starts at `start`, its line end included.
size_t lineEnd(std::string_view bytes, size_t start);

} // namespace quelvar::bench::plain
