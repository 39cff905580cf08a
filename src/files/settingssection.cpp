#include "settingssection.h"

#include "linesweep.h"
#include "settingsrules.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quelvar::files {

QByteArrayView SettingsSection::valueBytes(qsizetype i) const
{
    const Row &row = m_rows[size_t(i)];
    const QByteArrayView rest
        = QByteArrayView(m_bytes).sliced(qsizetype(row.keyStart) + keySizeOf(row), restSizeOf(row));
    return rest.sliced(indexOfByte(rest, '=') + 1); // only blanks stand between key and "="
}

qsizetype SettingsSection::measuredKeySize(const Row &row) const
{
    // All before the line's first "=", less the blanks at its end: IniLine's key.
    const QByteArrayView from = QByteArrayView(m_bytes).sliced(qsizetype(row.keyStart));
    return from.first(indexOfByte(from, '=')).trimmed().size();
}

qsizetype SettingsSection::measuredRestSize(const Row &row) const
{
    const qsizetype keyEnd = qsizetype(row.keyStart) + keySizeOf(row);
    return firstLineOf(QByteArrayView(m_bytes).sliced(keyEnd)).text;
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
inline quint32 filterHash(QByteArrayView bytes)
{
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15u;
    const qsizetype size = bytes.size();
    quint64 hash = quint64(size) * kMultiplier;
    qsizetype i = 0;
    for (quint64 word; i + 8 <= size; i += 8) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    // The last eight bytes, those hashed already among them, in one load; a shorter key's bytes
    // one by one.
    quint64 tail = 0;
    if (size >= 8) {
        std::memcpy(&tail, bytes.data() + size - 8, sizeof tail);
    } else {
        for (qsizetype j = 0; j < size; ++j)
            tail |= quint64(uchar(bytes[j])) << (8 * j);
    }
    // Every bit of the last word into the low ones, which place a key in the filter.
    hash = (hash ^ tail) * kMultiplier;
    hash ^= hash >> 32;
    hash *= kMultiplier;
    return quint32(hash >> 32);
}
} // namespace

// The first of two rows of the same key counts. Each key's hash sets one bit of a filter about
// sixteen bits a key wide as its line is read; only keys whose bit some other key set as well can
// be the same, so only those (a few in a hundred) are looked up in a set, and a list of a million
// programs needs neither a set of all its keys nor a sort. The filter is larger than a
// processor's nearest caches: a bit's two words (set once, set twice) share a cache line, and in
// the pass over the rows they are fetched ahead, a block of keys at a time.
class SettingsSection::KeyFilter
{
public:
    static constexpr size_t kBlock = 32;

    // Sized for as many keys as the file has lines: no line holds two.
    explicit KeyFilter(size_t keysAtMost)
        : m_bits(std::min<size_t>(std::bit_ceil(std::max<size_t>(64, keysAtMost * 16)),
                                  size_t(1) << 32)) // all a hash tells apart
        , m_words(m_bits / 64 * 2)
    {}

    void mark(quint32 hash)
    {
        quint64 *const words = &m_words[wordsOf(hash)];
        const quint64 mask = maskOf(hash);
        if (words[0] & mask) {
            m_sharing += (words[1] & mask) ? 1 : 2;
            words[1] |= mask;
        }
        words[0] |= mask;
    }
    // How many keys share their bit with another one.
    size_t sharing() const { return m_sharing; }
    bool isShared(quint32 hash) const { return (m_words[wordsOf(hash) + 1] & maskOf(hash)) != 0; }
    void prefetch(quint32 hash) const { __builtin_prefetch(&m_words[wordsOf(hash)], 1); }

private:
    size_t wordsOf(quint32 hash) const { return size_t(hash & (m_bits - 1)) / 64 * 2; }
    static quint64 maskOf(quint32 hash) { return quint64(1) << (hash % 64); }

    size_t m_bits;
    std::vector<quint64> m_words;
    size_t m_sharing = 0;
};

void SettingsSection::removeLaterDuplicates(const KeyFilter &filter)
{
    if (filter.sharing() == 0)
        return;
    // The rows kept whose bit is shared, by position and hash, in a table of twice as many
    // places chosen by the hash's high bits (keys in the same bit have the same low ones); the
    // next free place takes one whose own is taken. Only a key of the same hash is fetched again,
    // to compare.
    struct Kept
    {
        qsizetype position = -1; // -1: a free place
        quint32 hash = 0;
    };
    const int placeBits = std::bit_width(std::max<size_t>(2, filter.sharing() * 2) - 1);
    std::vector<Kept> places(size_t(1) << placeBits);
    const auto isFirstOfItsKey = [&](size_t kept) {
        const quint32 hash = m_rows[kept].hash;
        const size_t last = places.size() - 1;
        for (size_t place = size_t((quint64(hash) * 0x9E3779B97F4A7C15u) >> (64 - placeBits));;
             place = (place + 1) & last) {
            Kept &there = places[place];
            if (there.position < 0) {
                there = {qsizetype(kept), hash};
                return true;
            }
            if (there.hash == hash
                && identity(*this, there.position) == identity(*this, qsizetype(kept)))
                return false;
        }
    };
    size_t kept = 0;
    for (size_t first = 0; first < m_rows.size(); first += KeyFilter::kBlock) {
        const size_t last = std::min(first + KeyFilter::kBlock, m_rows.size());
        for (size_t i = first; i < last; ++i)
            filter.prefetch(m_rows[i].hash);
        for (size_t i = first; i < last; ++i) {
            if (kept != i) // rows move only after the first one taken out
                m_rows[kept] = m_rows[i];
            if (!filter.isShared(m_rows[kept].hash) || isFirstOfItsKey(kept))
                ++kept;
        }
    }
    m_rows.resize(kept);
}

SettingsSection readSection(QByteArray bytes, const QString &section)
{
    SettingsSection rows;
    rows.m_bytes = std::move(bytes);
    const IniRules::NameTest named = settingsRules().sectionTest(section.toUtf8());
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
    SettingsSection::KeyFilter filter(lines);
    constexpr size_t kAhead = SettingsSection::KeyFilter::kBlock;
    // Each line swept once: its marks tell where it ends, and for most lines what it is.
    for (QByteArrayView rest = text; !rest.isEmpty();) {
        const LineMarks marks = sweepFirstLine(rest);
        const QByteArrayView line = rest.first(marks.sizes.text);
        rest = rest.sliced(marks.sizes.whole);
        const IniLine parsed = parseSettingsLine(line, marks);
        if (parsed.kind == IniLine::Section) {
            tracker.header(named(parsed.name));
            continue;
        }
        if (parsed.kind != IniLine::Entry || !tracker.inside())
            continue;
        // An entry is valid UTF-8 throughout (the rules see to it): its value is, and so is its
        // key, whose escapes decode to a text whatever they spell. Its key stands before the
        // line's first "=", so a "%" in it is one before that "=".
        const qsizetype keyStart = parsed.name.data() - all.data();
        const qsizetype keyEnd = keyStart + parsed.name.size();
        const bool plain = !marks.percentBeforeEquals;
        std::vector<SettingsSection::Row> &table = rows.m_rows;
        table.push_back(
            {quint64(keyStart),
             plain,
             marks.holdsNul,
             SettingsSection::sizeField(parsed.name.size()),
             SettingsSection::sizeField(line.data() + line.size() - all.data() - keyEnd),
             0});
        // Hashed now, while the line is at hand: a pass of its own would fetch every key again.
        // A plain key is its own identity: no call is needed to tell it.
        table.back().hash = plain ? filterHash(parsed.name)
                                  : filterHash(identity(rows, qsizetype(table.size()) - 1));
        // Its bit is fetched now and set some keys later, when it has come.
        filter.prefetch(table.back().hash);
        if (table.size() > kAhead)
            filter.mark(table[table.size() - 1 - kAhead].hash);
    }
    for (size_t i = rows.m_rows.size() - std::min(rows.m_rows.size(), kAhead);
         i < rows.m_rows.size();
         ++i)
        filter.mark(rows.m_rows[i].hash);
    rows.removeLaterDuplicates(filter);
    return rows;
}

} // namespace quelvar::files
