#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <vector>

// A section of a settings file as read (settings.h): the file's bytes, held once, and each setting
// a view of its line, so that reading a long section costs no object per setting and decodes
// nothing until someone asks for a text. Settings are in file order, the first of a key given
// twice; lines that are no settings are passed over, as GetAllSettings() does.
namespace quelvar::files {

class SettingsSection
{
public:
    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    // The key of setting i as its line spells it (valid UTF-8, escapes not yet undone), and
    // whether it spells no escape, so that its text is these bytes' UTF-8.
    QByteArrayView keyBytes(qsizetype i) const
    {
        const Row &row = m_rows[size_t(i)];
        return QByteArrayView(m_bytes).sliced(qsizetype(row.keyStart), keySizeOf(row));
    }
    bool keyIsPlain(qsizetype i) const { return m_rows[size_t(i)].plain; }
    // The key's text (settingsKey()).
    QString key(qsizetype i) const;
    // The key's text as UTF-8: its bytes when they spell no escape.
    QByteArray keyUtf8(qsizetype i) const;

    // The value's bytes, valid UTF-8 (settingsValue() decodes them), and its text.
    QByteArrayView valueBytes(qsizetype i) const;
    QString value(qsizetype i) const;

    // What a check of every setting can tell from the rows alone, without fetching each line's
    // bytes again: the most bytes the value can have (the line's from its key on), and whether
    // the line holds a NUL byte anywhere. A line without one holds none in its value either.
    qsizetype valueSizeAtMost(qsizetype i) const { return restSizeOf(m_rows[size_t(i)]); }
    bool lineHoldsNul(qsizetype i) const { return m_rows[size_t(i)].holdsNul; }

private:
    friend SettingsSection readSection(QByteArray bytes, const QString &section);
    // A setting's line: where its key starts, as IniLine gives it (no array holds 2^62 bytes),
    // whether that spells no escape, whether the line holds a NUL, the sizes of the key and of
    // the rest of the line's text after it (the value runs from the first "=" there to the
    // text's end), and a hash of the key for removeLaterDuplicates(). A million settings take 16
    // bytes each; a size of kMeasured or more, which only a line of 64 KiB has, is measured from
    // the bytes again when it is asked for.
    struct Row
    {
        quint64 keyStart : 62;
        quint64 plain : 1;
        quint64 holdsNul : 1;
        quint16 keySize;
        quint16 restSize;
        quint32 hash;
    };
    static constexpr qsizetype kMeasured = 0xFFFF;
    static quint16 sizeField(qsizetype size) { return quint16(std::min(size, kMeasured)); }
    qsizetype keySizeOf(const Row &row) const
    {
        return row.keySize < kMeasured ? row.keySize : measuredKeySize(row);
    }
    qsizetype restSizeOf(const Row &row) const
    {
        return row.restSize < kMeasured ? row.restSize : measuredRestSize(row);
    }
    qsizetype measuredKeySize(const Row &row) const;
    qsizetype measuredRestSize(const Row &row) const;

    class KeyFilter;
    // filter: each row's hash marked in it, as readSection() does.
    void removeLaterDuplicates(const KeyFilter &filter);

    QByteArray m_bytes;
    std::vector<Row> m_rows;
};

// The settings of section in a settings file's bytes: every line the rules (settingsrules.h)
// read as a setting under the first header of that name.
SettingsSection readSection(QByteArray bytes, const QString &section);

} // namespace quelvar::files
