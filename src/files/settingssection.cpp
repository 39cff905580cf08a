#include "settingssection.h"

#include "settingsrules.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

namespace quelvar::files {

QByteArrayView SettingsSection::valueBytes(qsizetype i) const
{
    const Row &row = m_rows[size_t(i)];
    const qsizetype keyEnd = row.keyStart + qsizetype(row.keySize);
    const QByteArrayView rest = QByteArrayView(m_bytes).sliced(keyEnd, row.textEnd - keyEnd);
    return rest.sliced(indexOfByte(rest, '=') + 1); // only blanks stand between key and "="
}

QString SettingsSection::key(qsizetype i) const
{
    return settingsKey(keyBytes(i)).value_or(QString()); // only keys that decode are kept
}

QByteArray SettingsSection::keyUtf8(qsizetype i) const
{
    if (keyIsPlain(i))
        return keyBytes(i).toByteArray();
    return key(i).toUtf8();
}

QString SettingsSection::value(qsizetype i) const
{
    return settingsValue(valueBytes(i)).value_or(QString()); // only values that decode are kept
}

namespace {

// Which lines of a file belong to the section asked for: those of its first header of that name.
class SectionTracker
{
public:
    void header(bool named)
    {
        if (m_where == Inside)
            m_where = After;
        else if (m_where == Before && named)
            m_where = Inside;
    }
    bool inside() const { return m_where == Inside; }

private:
    enum { Before, Inside, After } m_where = Before;
};

// What two keys of the same text share, and no key of another text has: the bytes of a key that
// spells no escape (strict UTF-8 decodes one way); else its text's UTF-8, or, for a text with a
// lone surrogate that no UTF-8 holds, its UTF-16 units behind a byte no UTF-8 has.
QByteArray identity(const SettingsSection &rows, qsizetype i)
{
    const QByteArrayView bytes = rows.keyBytes(i);
    if (rows.keyIsPlain(i))
        return QByteArray::fromRawData(bytes.data(), bytes.size());
    const QString key = rows.key(i);
    if (!holdsLoneSurrogate(key))
        return key.toUtf8();
    return '\xFF'
           + QByteArray(reinterpret_cast<const char *>(key.utf16()),
                        key.size() * qsizetype(sizeof(char16_t)));
}

} // namespace

namespace {
// A hash of bytes for the filter below, eight at a time: it needs to spread keys, not to resist
// anyone, and a million keys are hashed for every read.
quint64 filterHash(QByteArrayView bytes)
{
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15u;
    quint64 hash = quint64(bytes.size()) * kMultiplier;
    qsizetype i = 0;
    for (quint64 word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    quint64 tail = 0;
    if (i < bytes.size())
        std::memcpy(&tail, bytes.data() + i, size_t(bytes.size() - i));
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 32);
}
} // namespace

// The first of two rows of the same key counts. Each key's hash sets one bit of a filter about
// sixteen bits a key wide; only keys whose bit some other key set as well can be the same, so only
// those (a few in a hundred) are looked up in a set, and a list of a million programs needs
// neither a set of all its keys nor a sort. The filter is larger than a processor's nearest
// caches: its words are fetched ahead, a block of keys at a time.
class SettingsSection::KeyFilter
{
public:
    static constexpr size_t kBlock = 32;

    explicit KeyFilter(const std::vector<quint64> &hashes)
        : m_bits(std::bit_ceil(std::max<size_t>(64, hashes.size() * 16)))
        , m_once(m_bits / 64)
        , m_twice(m_bits / 64)
    {
        for (size_t first = 0; first < hashes.size(); first += kBlock) {
            const size_t last = std::min(first + kBlock, hashes.size());
            for (size_t i = first; i < last; ++i)
                __builtin_prefetch(&m_once[wordOf(hashes[i])], 1);
            for (size_t i = first; i < last; ++i)
                mark(hashes[i]);
        }
    }

    // How many keys share their bit with another one.
    size_t sharing() const { return m_sharing; }
    bool isShared(quint64 hash) const { return (m_twice[wordOf(hash)] & maskOf(hash)) != 0; }
    void prefetch(quint64 hash) const { __builtin_prefetch(&m_twice[wordOf(hash)]); }

private:
    size_t wordOf(quint64 hash) const { return size_t(hash & (m_bits - 1)) / 64; }
    static quint64 maskOf(quint64 hash) { return quint64(1) << (hash % 64); }
    void mark(quint64 hash)
    {
        const size_t word = wordOf(hash);
        const quint64 mask = maskOf(hash);
        if (m_once[word] & mask) {
            m_sharing += (m_twice[word] & mask) ? 1 : 2;
            m_twice[word] |= mask;
        }
        m_once[word] |= mask;
    }

    size_t m_bits;
    std::vector<quint64> m_once;
    std::vector<quint64> m_twice;
    size_t m_sharing = 0;
};

void SettingsSection::removeLaterDuplicates(std::vector<quint64> hashes)
{
    if (m_rows.size() < 2)
        return;
    const KeyFilter filter(hashes);
    if (filter.sharing() == 0)
        return;
    // The set holds the positions of rows kept, found by the hashes made already: a key's bytes
    // are fetched again only to compare it with one of the same hash.
    const auto hashOf = [&hashes](size_t kept) {
        return size_t(hashes[kept]);
    };
    const auto sameKey = [this](size_t a, size_t b) {
        return identity(*this, qsizetype(a)) == identity(*this, qsizetype(b));
    };
    std::unordered_set<size_t, decltype(hashOf), decltype(sameKey)> seen(
        filter.sharing(), hashOf, sameKey);
    size_t kept = 0;
    for (size_t first = 0; first < m_rows.size(); first += KeyFilter::kBlock) {
        const size_t last = std::min(first + KeyFilter::kBlock, m_rows.size());
        for (size_t i = first; i < last; ++i)
            filter.prefetch(hashes[i]);
        for (size_t i = first; i < last; ++i) {
            const bool shared = filter.isShared(hashes[i]);
            m_rows[kept] = m_rows[i];
            hashes[kept] = hashes[i];
            if (!shared || seen.insert(kept).second)
                ++kept;
        }
    }
    m_rows.resize(kept);
}

SettingsSection readSection(QByteArray bytes, const QString &section)
{
    SettingsSection rows;
    rows.m_bytes = std::move(bytes);
    const IniRules &rules = settingsRules();
    const IniRules::NameTest named = rules.sectionTest(section.toUtf8());
    SectionTracker tracker;
    const QByteArrayView all(rows.m_bytes);
    const QByteArrayView text = withoutByteOrderMark(all);
    // Room for a setting a line, made once: a vector that grows would hold two copies at times.
    size_t lines = 1;
    for (const char *at = text.data(), *end = at + text.size();
         at != end
         && (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)))) != nullptr;
         ++at)
        ++lines;
    rows.m_rows.reserve(lines);
    std::vector<quint64> hashes; // of each row's key, for removeLaterDuplicates()
    hashes.reserve(lines);
    forEachLine(text, [&](QByteArrayView line, QByteArrayView) {
        const IniLine parsed = rules.parse(line);
        if (parsed.kind == IniLine::Section) {
            tracker.header(named(parsed.name));
            return;
        }
        if (parsed.kind != IniLine::Entry || !tracker.inside())
            return;
        // An entry is valid UTF-8 throughout (the rules see to it): its value is, and so is its
        // key, whose escapes decode to a text whatever they spell.
        const auto at = [&all](QByteArrayView part) {
            return qsizetype(part.data() - all.data());
        };
        // Hashed now, while the line is at hand: a pass of its own would fetch every key again.
        // A plain key is its own identity: no call is needed to tell it.
        const qsizetype index = qsizetype(rows.m_rows.size());
        const bool plain = indexOfByte(parsed.name, '%') < 0;
        rows.m_rows.push_back({at(parsed.name),
                               quint64(parsed.name.size()),
                               plain,
                               indexOfByte(line, '\0') >= 0,
                               at(line) + line.size()});
        hashes.push_back(plain ? filterHash(parsed.name) : filterHash(identity(rows, index)));
    });
    rows.removeLaterDuplicates(std::move(hashes));
    return rows;
}

} // namespace quelvar::files
