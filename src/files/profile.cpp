/*
 * Reads and writes INI files through C strings and a buffer the caller owns. A read turns the name
 * into a path, parses the file afresh, looks up the section or key and copies the result, cut to
 * fit the buffer; whatever is not found ends in the caller's default. A write checks its
 * arguments, then edits the document inside the callback of changeFile, on the bytes handed to it
 * there. No parsed file is kept between calls. Failures travel as platform::Error: reading turns
 * them into the default, WritePrivateProfileStringA into false, and writeProfileString lets them
 * through.
 */
#include "profile.h"

#include "filereading.h"
#include "filetransaction.h"
#include "folders.h"
#include "platform/error.h"
#include "profilerules.h"
#include "userfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

namespace quelvar::files {

namespace {

// The blanks that a default loses at its end.
bool isBlank(char c)
{
    // The range runs over codes 9 to 13: tab, LF, vertical tab, form feed and CR.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Needs a size of at least 1, since size - 1 would wrap round for 0. Five bytes into a size of 4
// copy three, put the code 0 at index 3 and give 3.
unsigned long copyString(const QByteArray &text, char *buffer, unsigned long size)
{
    const auto copied = std::min<unsigned long>(size - 1, static_cast<unsigned long>(text.size()));
    std::memcpy(buffer, text.constData(), copied);
    buffer[copied] = '\0';
    return copied;
}

unsigned long copyDefault(const char *defaultValue, char *buffer, unsigned long size)
{
    QByteArray fallback(defaultValue ? defaultValue : "");
    while (!fallback.isEmpty() && isBlank(fallback.back()))
        fallback.chop(1);
    return copyString(fallback, buffer, size);
}

// Builds the whole list first, then fits it. The names "ab" and "c" make six bytes, the last two
// both codes 0: a size of 6 takes all and gives 5, a size of 4 keeps "ab", ends it with two codes
// 0 and gives 2.
unsigned long copyList(const QByteArrayList &names, char *buffer, unsigned long size)
{
    QByteArray list;
    for (const QByteArray &name : names)
        list += name + '\0';
    list += '\0';
    if (static_cast<unsigned long>(list.size()) <= size) {
        std::memcpy(buffer, list.constData(), static_cast<size_t>(list.size()));
        return static_cast<unsigned long>(list.size()) - 1;
    }
    // A size of 1 cannot hold two codes 0, and size - 2 would wrap round.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.constData(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

struct ProfilePath
{
    QString path;
    bool inWindowsFolder = false;
};

std::optional<ProfilePath> resolve(const char *file)
{
    if (!file || !*file)
        return std::nullopt;
    const QString name = QFile::decodeName(file);
    if (name.contains(QLatin1Char('/')))
        return ProfilePath{name, false};
    return ProfilePath{QDir(windowsFolder()).filePath(name), true};
}

// The file as it is now; nothing when there is none, or it cannot be read.
std::optional<IniDocument> readDocument(const char *file)
{
    const auto where = resolve(file);
    if (!where)
        return std::nullopt;
    try {
        if (const auto bytes = readFileBytes(where->path))
            return profileDocument(*bytes);
    } catch (const platform::Error &) {
    }
    return std::nullopt;
}

} // namespace

QString profileFilePath(const QString &file)
{
    return file.contains(QLatin1Char('/')) ? file : QDir(windowsFolder()).filePath(file);
}

unsigned long GetPrivateProfileStringA(const char *section,
                                       const char *key,
                                       const char *defaultValue,
                                       char *buffer,
                                       unsigned long size,
                                       const char *file)
{
    if (!buffer || size == 0)
        return 0;
    // Whatever was asked for, a list too, the default stands in when it cannot be found.
    const std::optional<IniDocument> document = readDocument(file);
    if (!document)
        return copyDefault(defaultValue, buffer, size);
    if (!section)
        return copyList(document->sectionNames(), buffer, size);
    if (!key) {
        // A missing section falls through to the default below; one without keys gives the empty
        // list here.
        if (const auto names = document->keyNames(section))
            return copyList(*names, buffer, size);
    } else if (const auto value = document->value(section, key)) {
        return copyString(profileValue(*value), buffer, size);
    }
    return copyDefault(defaultValue, buffer, size);
}

void writeProfileString(const char *section, const char *key, const char *value, const char *file)
{
    const auto where = resolve(file);
    if (!where || !section)
        throw platform::Error(platform::InvalidProcedureCall);
    // The value is checked even when a null key leaves it unused.
    if (!isWritableProfileSection(section) || (key && !isWritableProfileKey(key))
        || (value && !isWritableProfileValue(value)))
        throw platform::Error(platform::InvalidProcedureCall);
    const QByteArray sectionName = QByteArray(section).trimmed();
    const QByteArray keyName = key ? QByteArray(key).trimmed() : QByteArray();

    if (where->inWindowsFolder)
        makeFoldersFor(where->path);
    changeFile(where->path, [&](std::optional<QByteArray> bytes) {
        IniDocument document = profileDocument(std::move(bytes).value_or(QByteArray()));
        // False when nothing matched, which becomes the empty result that asks changeFile for no
        // write.
        const auto changed = [&] {
            if (!key)
                return document.removeSection(sectionName);
            if (!value)
                return document.removeKey(sectionName, keyName);
            document.setValue(sectionName, keyName, value);
            return true;
        };
        // Deleting what is not there leaves the file alone.
        return changed() ? std::optional<QByteArray>(document.toBytes()) : std::nullopt;
    });
}

bool WritePrivateProfileStringA(const char *section,
                                const char *key,
                                const char *value,
                                const char *file)
{
    try {
        writeProfileString(section, key, value, file);
    } catch (const platform::Error &) {
        return false;
    }
    return true;
}

} // namespace quelvar::files
