#include "settings.h"

#include "filereading.h"
#include "filetransaction.h"
#include "folders.h"
#include "platform/error.h"
#include "settingsrules.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <bit>
#include <vector>

namespace quelvar::files {

namespace {

void checkName(const QString &name)
{
    if (name.isEmpty())
        throw platform::Error(platform::InvalidProcedureCall);
}

void checkApplication(const QString &application)
{
    checkName(application);
    if (application.contains(u'/') || application == u"." || application == u"..")
        throw platform::Error(platform::InvalidProcedureCall);
}

void checkSection(const QString &section)
{
    if (!isSectionName(section))
        throw platform::Error(platform::InvalidProcedureCall,
                              QCoreApplication::translate(
                                  "quelvar::files", "A settings section cannot be named \"%1\"")
                                  .arg(section));
}

// A value stands in its line as it is, in UTF-8.
void checkValue(const QString &value)
{
    if (isValueText(value))
        return;
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw platform::Error(platform::InvalidProcedureCall,
                              QCoreApplication::translate(
                                  "quelvar::files", "A setting cannot hold a line break: \"%1\"")
                                  .arg(value));
    throw platform::Error(platform::InvalidProcedureCall,
                          QCoreApplication::translate(
                              "quelvar::files", "A setting cannot hold a lone surrogate: \"%1\"")
                              .arg(value));
}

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

// A row's value as Row holds it, nothing when its bytes are no valid UTF-8.
std::optional<QString> rowValue(QByteArrayView text, const QString *)
{
    return settingsValue(text);
}

std::optional<QByteArray> rowValue(QByteArrayView text, const QByteArray *)
{
    if (!isSettingsValue(text))
        return std::nullopt;
    return text.toByteArray();
}

// The reading of IniDocument, line by line: the same rules find the same names.
template<typename Row, typename EachLine>
QList<Row> readSection(const EachLine &eachLine, const QString &section)
{
    const IniRules &rules = settingsRules();
    const IniRules::NameTest named = rules.sectionTest(section.toUtf8());
    SectionTracker tracker;
    QList<Row> rows;
    eachLine([&](QByteArrayView line) {
        const IniLine parsed = rules.parse(line);
        if (parsed.kind == IniLine::Section) {
            tracker.header(named(parsed.name));
        } else if (parsed.kind == IniLine::Entry && tracker.inside()) {
            std::optional<QString> key = settingsKey(parsed.name);
            auto value = rowValue(line.sliced(parsed.valueStart),
                                  static_cast<const decltype(Row::value) *>(nullptr));
            if (key && value) // an entry is valid UTF-8 throughout
                rows.append({std::move(*key), std::move(*value)});
        }
    });
    return rows;
}

// The first of two rows of the same key counts. Each key's hash sets one bit of a filter about
// sixteen bits a key wide; only keys whose bit some other key set as well can be the same, so only
// those (a few in a hundred) are looked up in a set, and a list of a million programs needs
// neither a set of all its keys nor a sort.
template<typename Row> void removeLaterDuplicates(QList<Row> &rows)
{
    if (rows.size() < 2)
        return;
    const size_t bits = std::bit_ceil(std::max<size_t>(64, size_t(rows.size()) * 16));
    std::vector<quint64> once(bits / 64);
    std::vector<quint64> twice(bits / 64);
    std::vector<size_t> bitOf;
    bitOf.reserve(size_t(rows.size()));
    bool shared = false;
    for (const Row &row : rows) {
        const size_t bit = qHash(row.key) & (bits - 1);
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
    QSet<QStringView> seen; // views of the keys kept, whose text moves with its string
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const size_t bit = bitOf[size_t(i)];
        if (twice[bit / 64] & (quint64(1) << (bit % 64))) {
            if (seen.contains(rows.at(i).key))
                continue;
            seen.insert(rows.at(i).key);
        }
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);
}

bool hasFile(const QString &path)
{
    return openToRead(path) != nullptr;
}

} // namespace

QString settingsFilePath(const QString &application)
{
    // Read from the environment on every call: XDG_CONFIG_HOME, else ~/.config.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + u'/' + application + QLatin1String("/settings.ini");
}

namespace {

template<typename Row, typename EachLine>
std::optional<QList<Row>> rowsOf(const EachLine &eachLine, const QString &section)
{
    checkName(section);
    if (!isSectionName(section))
        return std::nullopt; // no header names it
    QList<Row> rows = readSection<Row>(eachLine, section);
    removeLaterDuplicates(rows);
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

template<typename Row>
std::optional<QList<Row>> readAllSettings(const QString &application, const QString &section)
{
    checkApplication(application);
    checkName(section);
    if (!isSectionName(section))
        return std::nullopt;
    const std::unique_ptr<QFile> file = openToRead(settingsFilePath(application));
    if (!file)
        return std::nullopt;
    return rowsOf<Row>([&file](const auto &line) { forEachLineOf(*file, line); }, section);
}

template<typename Row>
std::optional<QList<Row>> settingsIn(const QByteArray &fileBytes, const QString &section)
{
    return rowsOf<Row>(
        [&fileBytes](const auto &line) {
            forEachLine(withoutByteOrderMark(fileBytes),
                        [&line](QByteArrayView text, QByteArrayView) { line(text); });
        },
        section);
}

} // namespace

std::optional<QList<SettingsRow>> GetAllSettings(const QString &application, const QString &section)
{
    return readAllSettings<SettingsRow>(application, section);
}

QString SettingsRowUtf8::valueText() const
{
    return settingsValue(value).value_or(QString()); // the reader keeps only values that decode
}

std::optional<QList<SettingsRowUtf8>> GetAllSettingsUtf8(const QString &application,
                                                         const QString &section)
{
    return readAllSettings<SettingsRowUtf8>(application, section);
}

std::optional<QList<SettingsRow>> settingsInBytes(const QByteArray &fileBytes,
                                                  const QString &section)
{
    return settingsIn<SettingsRow>(fileBytes, section);
}

std::optional<QList<SettingsRowUtf8>> settingsUtf8InBytes(const QByteArray &fileBytes,
                                                          const QString &section)
{
    return settingsIn<SettingsRowUtf8>(fileBytes, section);
}

void SaveSetting(const QString &application,
                 const QString &section,
                 const QString &key,
                 const QString &value)
{
    checkApplication(application);
    checkSection(section);
    checkName(key);
    checkValue(value);
    const QString path = settingsFilePath(application);
    makeFoldersFor(path);
    changeFile(path, [&](std::optional<QByteArray> current) {
        IniDocument document(LineDocument(std::move(current).value_or(QByteArray())),
                             settingsRules());
        document.setValue(section.toUtf8(), settingsKeyText(key), value.toUtf8());
        return std::optional<QByteArray>(document.toBytes());
    });
}

bool DeleteSetting(const QString &application, const QString &section, const QString &key)
{
    checkApplication(application);
    checkName(section);
    checkName(key);
    if (!isSectionName(section))
        return false; // no header names it
    const QString path = settingsFilePath(application);
    if (!hasFile(path))
        return false; // nothing to remove, and no reason to make the folder
    bool removed = false;
    changeFile(path, [&](std::optional<QByteArray> current) -> std::optional<QByteArray> {
        if (!current)
            return std::nullopt; // removed meanwhile
        IniDocument document(LineDocument(std::move(*current)), settingsRules());
        // A change asked again (see changeFile) finds the key it removed gone.
        if (!document.removeKey(section.toUtf8(), settingsKeyText(key)))
            return std::nullopt; // nothing to remove, and no reason to rewrite the file
        removed = true;
        return document.toBytes();
    });
    return removed;
}

} // namespace quelvar::files
