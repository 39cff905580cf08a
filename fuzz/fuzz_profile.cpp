// The profile functions on random files, sections, keys and sizes: no crash, no access out of
// bounds, the result within the buffer, an unchanged document gives back the file's bytes, and a
// write followed by a read gives the value back.

#include "files/profile.h"
#include "files/profilerules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace quelvar::files;

namespace {

QTemporaryDir *windowsFolder()
{
    static QTemporaryDir folder;
    return &folder;
}

// Takes a short NUL-free text from the front of the input.
QByteArray takeText(const uint8_t *&data, size_t &size)
{
    if (size == 0)
        return {};
    const size_t length = std::min<size_t>(data[0] % 16, size - 1);
    QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(length));
    text.replace('\0', 'x');
    data += length + 1;
    size -= length + 1;
    return text;
}

// A value that a profile file can hold and give back unchanged.
bool storable(const QByteArray &value)
{
    if (value.contains('\r') || value.contains('\n'))
        return false;
    if (value != value.trimmed())
        return false;
    return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
             && value.back() == value.front());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("WINDIR", QFile::encodeName(windowsFolder()->path()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned long bufferSize = data[0];
    data += 1;
    size -= 1;
    const QByteArray section = takeText(data, size);
    const QByteArray key = takeText(data, size);
    const QByteArray value = takeText(data, size);

    const QString path = QDir(windowsFolder()->path()).filePath(QStringLiteral("FUZZ.INI"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    file.write(bytes);
    file.close();
    if (profileDocument(bytes).toBytes() != bytes)
        abort();

    // A buffer of exactly the size given, so that the sanitizer sees any write past it.
    std::vector<char> buffer(bufferSize);
    const unsigned long copied = GetPrivateProfileStringA(
        section.constData(), key.constData(), "default", buffer.data(), bufferSize, "FUZZ.INI");
    if (bufferSize == 0 ? copied != 0 : (copied >= bufferSize || buffer[copied] != '\0'))
        abort();

    if (WritePrivateProfileStringA(
            section.constData(), key.constData(), value.constData(), "FUZZ.INI")
        && storable(value)) {
        char readBack[64];
        const unsigned long n = GetPrivateProfileStringA(
            section.constData(), key.constData(), "<none>", readBack, sizeof readBack, "FUZZ.INI");
        if (QByteArray(readBack, qsizetype(n)) != value)
            abort();
    }
    return 0;
}
