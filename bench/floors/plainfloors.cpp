/*
 * Reads, splits, orders and safely replaces a settings file using little more than system calls
 * and views. FileBytes owns the bytes; entryLines, keyOf and findEntry work on them without
 * copying the text, so their views and offsets hold only while that buffer lives. writeSyncRename
 * can take such views as its pieces, which lets a caller write back a file it has just read.
 */
#include "plainfloors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace quelvar::bench::plain {

FileBytes::FileBytes(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status
    {
    };
    if (::fstat(fd, &status) == 0) {
        m_bytes.reset(new char[size_t(status.st_size) + 1]);
        size_t done = 0;
        ssize_t got = 0;
        // One read may give fewer bytes than asked, hence the loop. It also ends at 0, when the
        // file has become shorter; that still counts as a good read, with m_size telling what
        // came.
        while (done < size_t(status.st_size)
               && (got = ::read(fd, m_bytes.get() + done, size_t(status.st_size) - done)) > 0)
            done += size_t(got);
        m_size = done;
        m_ok = got >= 0;
    }
    ::close(fd);
}

std::vector<std::string_view> entryLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    lines.reserve(bytes.size() / 64); // about a hundred bytes a line: one growth at most
    while (!bytes.empty()) {
        const auto *newline
            = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        const size_t length = newline ? size_t(newline - bytes.data()) : bytes.size();
        const std::string_view line = bytes.substr(0, length);
        if (std::memchr(line.data(), '=', line.size()))
            lines.push_back(line);
        // The last line may lack a newline; length + 1 would then pass the end, so the step is
        // capped.
        bytes.remove_prefix(std::min(bytes.size(), length + 1));
    }
    return lines;
}

std::string_view keyOf(std::string_view line)
{
    // Without "=" find gives npos, and the whole line is the key.
    return line.substr(0, line.find('='));
}

bool keyBefore(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    };
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t i = 0; i < shorter; ++i) {
        // Only ASCII letters are folded. The unsigned comparison puts UTF-8 bytes from 0x80 up
        // after all ASCII.
        if (fold(a[i]) != fold(b[i]))
            return (unsigned char)fold(a[i]) < (unsigned char)fold(b[i]);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Keys that differ only in case are settled by their raw bytes, "ABC" before "abc", so only
    // identical keys compare as equal.
    return a < b;
}

bool writeSyncRename(const char *path, std::initializer_list<std::string_view> pieces)
{
    const std::string target(path);
    // The temporary file stands beside the target because rename cannot cross file systems.
    const std::string temporary = target + ".floor";
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<iovec> vectors;
    size_t total = 0;
    for (const std::string_view piece : pieces) {
        vectors.push_back({const_cast<char *>(piece.data()), piece.size()});
        total += piece.size();
    }
    // One writev for the usual case; a short write continues with what is left.
    size_t written = 0;
    size_t first = 0;
    bool ok = true;
    while (ok && written < total) {
        const ssize_t now = ::writev(fd, vectors.data() + first, int(vectors.size() - first));
        ok = now > 0;
        written += ok ? size_t(now) : 0;
        // If pieces of 10 and 20 bytes get a write of 15, the first is used up and the second goes
        // on from its byte 5 with 15 left.
        for (size_t left = ok ? size_t(now) : 0; left > 0 && first < vectors.size();) {
            const size_t taken = std::min(left, vectors[first].iov_len);
            vectors[first].iov_base = static_cast<char *>(vectors[first].iov_base) + taken;
            vectors[first].iov_len -= taken;
            left -= taken;
            if (vectors[first].iov_len == 0)
                ++first;
        }
    }
    // ok stands last here and at the close, so both calls run even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Here ok stands first: the target is replaced only once the new bytes are written and synced.
    ok = ok && ::rename(temporary.c_str(), path) == 0;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = folderFd >= 0 && ::fsync(folderFd) == 0 && ok;
    if (folderFd >= 0)
        ::close(folderFd);
    return ok;
}

size_t findEntry(std::string_view bytes, std::string_view key)
{
    std::string wanted = "\n";
    // The leading newline and the "=" keep "ab" from matching inside "xab=" or "abc=". An entry at
    // the very start has no newline before it and is compared separately.
    wanted.append(key).append("=");
    if (bytes.substr(0, key.size() + 1) == std::string_view(wanted).substr(1))
        return 0;
    const size_t at = bytes.find(wanted);
    // In "[P]\nab=1\n" the match for "ab" is at 3, so the entry starts at 4; lineEnd from there
    // gives 9, just past its newline.
    return at == std::string_view::npos ? at : at + 1;
}

size_t lineEnd(std::string_view bytes, size_t start)
{
    const size_t newline = bytes.find('\n', start);
    return newline == std::string_view::npos ? bytes.size() : newline + 1;
}

} // namespace quelvar::bench::plain
