#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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
        return QByteArrayView(m_bytes).sliced(row.keyStart, qsizetype(row.keySize));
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
    qsizetype valueSizeAtMost(qsizetype i) const
    {
        const Row &row = m_rows[size_t(i)];
        return row.textEnd - row.keyStart - qsizetype(row.keySize);
    }
    bool lineHoldsNul(qsizetype i) const { return m_rows[size_t(i)].holdsNul; }

private:
    friend SettingsSection readSection(QByteArray bytes, const QString &section);
    // A setting's line: its key, as IniLine gives it, whether that spells no escape, whether
    // the line holds a NUL, and the end of its text. The value runs from the first "=" after
    // the key to there; a million settings take 24 bytes each.
    struct Row
    {
        qsizetype keyStart;
        quint64 keySize : 62;
        quint64 plain : 1;
        quint64 holdsNul : 1;
        qsizetype textEnd;
    };
    class KeyFilter;
    // hashes: a hash of each row's key, in row order, as readSection() makes them.
    void removeLaterDuplicates(std::vector<quint64> hashes);

    QByteArray m_bytes;
    std::vector<Row> m_rows;
};

// The settings of section in a settings file's bytes: every line the rules (settingsrules.h)
// read as a setting under the first header of that name.
SettingsSection readSection(QByteArray bytes, const QString &section);

} // namespace quelvar::files
