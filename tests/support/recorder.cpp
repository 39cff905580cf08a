// Writes how it was started (working folder and arguments) as JSON to the file named by
// $QUELVAR_RECORD, atomically, so that a waiting test never reads half a record.

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

int main(int argc, char **argv)
{
    const QString target = qEnvironmentVariable("QUELVAR_RECORD");
    if (target.isEmpty())
        return 2;

    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    int openDescriptors = 0;
    for (const QString &entry :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        Q_UNUSED(entry)
        ++openDescriptors;
    }

    QJsonObject record{
        {QStringLiteral("program"), QString::fromLocal8Bit(argv[0])},
        {QStringLiteral("cwd"), QDir::currentPath()},
        {QStringLiteral("arguments"), arguments},
        // The listing itself holds one descriptor open.
        {QStringLiteral("openDescriptors"), openDescriptors - 1},
        {QStringLiteral("addinAddressSeen"),
         qEnvironmentVariableIsSet("QUELVAR_AUTOMATION_ADDRESS")},
        {QStringLiteral("platformVariable"),
         qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
             ? QJsonValue(qEnvironmentVariable("QT_QPA_PLATFORM"))
             : QJsonValue()},
    };
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    file.write(QJsonDocument(record).toJson());
    return file.commit() ? 0 : 4;
}
