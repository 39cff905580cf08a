#include "settingssection.h"

#include "settingsrules.h"

#include <QSet>

#include <algorithm>
#include <bit>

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

// The first of two rows of the same key counts. Each key's hash sets one bit of a filter about
// sixteen bits a key wide; only keys whose bit some other key set as well can be the same, so only
// those (a few in a hundred) are looked up in a set, and a list of a million programs needs
// neither a set of all its keys nor a sort.
void SettingsSection::removeLaterDuplicates()
{
    if (m_rows.size() < 2)
        return;
    const size_t bits = std::bit_ceil(std::max<size_t>(64, m_rows.size() * 16));
    std::vector<quint64> once(bits / 64);
    std::vector<quint64> twice(bits / 64);
    std::vector<size_t> bitOf;
    bitOf.reserve(m_rows.size());
    bool shared = false;
    for (qsizetype i = 0; i < size(); ++i) {
        const size_t bit = qHash(identity(*this, i)) & (bits - 1);
        const quint64 mask = quint64(1) << (bit % 64);
        if (once[bit / 64] & mask) {
            twice[bit / 64] |= mask;
            shared = true;
        }
        once[bit / 64] |= mask;
        bitOf.push_back(bit);
    }
    if (!shared)
        return;
    QSet<QByteArray> seen;
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const size_t bit = bitOf[i];
        if (twice[bit / 64] & (quint64(1) << (bit % 64))) {
            QByteArray id = identity(*this, qsizetype(i));
            if (seen.contains(id))
                continue;
            seen.insert(id);
        }
        m_rows[kept++] = m_rows[i];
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
    rows.m_rows.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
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
        rows.m_rows.push_back({at(parsed.name),
                               quint64(parsed.name.size()),
                               indexOfByte(parsed.name, '%') < 0,
                               at(line) + line.size()});
    });
    rows.removeLaterDuplicates();
    return rows;
}

} // namespace quelvar::files
