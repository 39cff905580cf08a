// The class registry: records by programmatic name, found without regard to case, the user's own
// before the installed ones of XDG_DATA_DIRS, refused when the name or path is not one, and
// errors that name what could not be created and say how to register it.

#include "automation/classregistry.h"
#include "automation/protocol.h"
#include "support/isolation.h"
#include "support/raised.h"
#include "support/scopedvariable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quelvar;
using automation::ClassRecord;
using platform::Error;
using test::raised;

namespace {

// Makes the one valid record the tests share. The defaults pass both of registerClass's checks, so
// a test overrides just the name or the path it wants to examine. The values are positional and
// must follow the order of ClassRecord's members.
ClassRecord sampleRecord(const QString &progId = QStringLiteral("Sample.Class"),
                         const QString &executable = QStringLiteral("/bin/true"))
{
    return {progId,
            QStringLiteral("{6F1D6C53-0A4B-4A83-9E0B-6C1B1C1E2D3F}"),
            QStringLiteral("{0D7E5B8A-9C2F-4E3B-8A1D-2B3C4D5E6F70}"),
            QStringLiteral("Sample - A Class For Tests"),
            executable};
}

// A record file as a package installs it, under share/quelvar/classes of dataFolder.
void installRecord(const QString &dataFolder, const QString &fileName, const QByteArray &text)
{
    const QString folder = dataFolder + "/quelvar/classes";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + '/' + fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray recordText(const QString &progId, const QString &executable, const QString &what)
{
    return QStringLiteral("[General]\nProgId=%1\nClassId={6F1D6C53-0A4B-4A83-9E0B-6C1B1C1E2D3F}\n"
                          "InterfaceId={0D7E5B8A-9C2F-4E3B-8A1D-2B3C4D5E6F70}\nDescription=%3\n"
                          "Executable=%2\n")
        .arg(progId, executable, what)
        .toUtf8();
}

// Two installed trees in XDG_DATA_DIRS, the second of them relocated, beside the user's folder.
class InstalledRecords : public testing::Test
{
protected:
    InstalledRecords()
        : first(test::scratchFolder() + "/opt/first/share")
        , second(test::scratchFolder() + "/moved/usr/share")
        , dataDirs("XDG_DATA_DIRS", QFile::encodeName("relative/share:" + first + ':' + second))
    {}

    const QString first;
    const QString second;
    test::ScopedVariable dataDirs;
};

TEST_F(InstalledRecords, AreFoundAfterTheUsersOwnAndEachNameOnceWhereItIsFirstFound)
{
    // The relative folder is passed over, as the base directory rule says.
    EXPECT_EQ(automation::classRegistryFolders(),
              QStringList({automation::classRegistryFolder(),
                           first + "/quelvar/classes",
                           second + "/quelvar/classes"}));

    // Installed: one relative to its own folder, one absolute, one shadowed by the first tree's,
    // one spelt in another case than the user's own, one that is not a record at all.
    installRecord(
        second, "Moved.Class.ini", recordText("Moved.Class", "../../../bin/moved", "Moved"));
    installRecord(first, "Both.Class.ini", recordText("Both.Class", "/first/both", "First"));
    installRecord(second, "Both.Class.ini", recordText("Both.Class", "/second/both", "Second"));
    installRecord(first, "SAMPLE.CLASS.ini", recordText("SAMPLE.CLASS", "/installed/sample", "x"));
    installRecord(first, "Broken.Class.ini", "[General]\nProgId=Other.Name\n");
    installRecord(second, "Broken.Class.ini", recordText("Broken.Class", "/second/broken", "B"));
    automation::registerClass(sampleRecord());

    const auto executableOf = [](const QString &progId) {
        const auto record = automation::findClass(progId);
        return record ? record->executable : QString("<none>");
    };
    EXPECT_EQ(executableOf("moved.class"), test::scratchFolder() + "/moved/usr/bin/moved");
    EXPECT_EQ(executableOf("Both.Class"), "/first/both");
    EXPECT_EQ(executableOf("Sample.Class"), "/bin/true") << "the user's own comes first";
    EXPECT_EQ(executableOf("Broken.Class"), "/second/broken") << "what is no record is passed over";

    // The list gives what a lookup of each name gives, in the order of the names.
    QStringList listed;
    for (const ClassRecord &record : automation::registeredClasses()) {
        listed.append(record.progId);
        EXPECT_EQ(automation::findClass(record.progId), record) << record.progId.toStdString();
    }
    EXPECT_EQ(listed, QStringList({"Both.Class", "Broken.Class", "Moved.Class", "Sample.Class"}));
}

// The user's own record of a program that is gone (an install removed) hides no installed one
// that is there: that one is found, listed and resolved, and the stale file is named for removal.
// A file that is no longer a program (its execute permission taken) is as good as gone.
TEST_F(InstalledRecords, AStaleRecordIsPassedOverForTheNextThatIsThereAndNamed)
{
    const QString notAProgram = QDir(test::scratchFolder()).filePath("not-a-program");
    QFile notes(notAProgram);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    automation::registerClass(sampleRecord("Sample.Class", "/gone/bin/sample"));
    installRecord(first, "Sample.Class.ini", recordText("Sample.Class", notAProgram, "Gone too"));
    installRecord(second, "Sample.Class.ini", recordText("Sample.Class", "/bin/true", "Installed"));
    installRecord(first, "Gone.Class.ini", recordText("Gone.Class", "/gone/bin/other", "Gone"));

    const ClassRecord there = sampleRecord("Sample.Class", "/bin/true");
    const auto found = automation::findClass("Sample.Class");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->executable, "/bin/true");
    EXPECT_EQ(found->description, "Installed");
    QList<ClassRecord> listed = automation::registeredClasses();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(1), *found);

    const automation::ResolvedClass resolved = automation::resolveClass("sample.class");
    EXPECT_EQ(resolved.record, *found);
    const QStringList staleFiles{automation::classRegistryFolder() + "/Sample.Class.ini",
                                 first + "/quelvar/classes/Sample.Class.ini"};
    EXPECT_EQ(resolved.staleRecordFiles, staleFiles);
    const QString message = automation::staleRecordsMessage(resolved);
    for (const QString &named : staleFiles + QStringList{"/bin/true", "Remove"})
        EXPECT_TRUE(message.contains(named)) << message.toStdString();

    // With none there, the first is what is registered, and its file is named.
    EXPECT_EQ(automation::findClass("Gone.Class")->executable, "/gone/bin/other");
    const auto error = raised([] { automation::resolveClass("Gone.Class"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), automation::CannotCreateObject);
    EXPECT_TRUE(error->description().contains(first + "/quelvar/classes/Gone.Class.ini"))
        << error->description().toStdString();

    // Once the user's record names a program that is there, no word.
    automation::registerClass(there);
    EXPECT_EQ(automation::resolveClass("Sample.Class").staleRecordFiles, QStringList());
    EXPECT_EQ(automation::staleRecordsMessage(automation::resolveClass("Sample.Class")), QString());
}

TEST_F(InstalledRecords, RegisteringWritesTheUsersOwnRecordEvenWhenAnInstalledOneIsTheSame)
{
    installRecord(first,
                  "Sample.Class.ini",
                  recordText("Sample.Class", "/bin/true", "Sample - A Class For Tests"));
    ASSERT_EQ(automation::findClass("Sample.Class"), sampleRecord());

    automation::registerClass(sampleRecord());
    // The package may go; the user's record stays.
    EXPECT_TRUE(QFile::exists(automation::classRegistryFolder() + "/Sample.Class.ini"));
    ASSERT_TRUE(QDir(first).removeRecursively());
    EXPECT_EQ(automation::findClass("Sample.Class"), sampleRecord());
}

TEST(ClassRegistry, RecordsLiveInTheUsersDataFolderAndAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(automation::classRegistryFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/quelvar/classes");
    EXPECT_FALSE(automation::findClass("Sample.Class"));

    automation::registerClass(sampleRecord());
    EXPECT_TRUE(QFile::exists(automation::classRegistryFolder() + "/Sample.Class.ini"));
    for (const QString spelling : {"Sample.Class", "sample.class", "SAMPLE.CLASS"}) {
        SCOPED_TRACE(spelling.toStdString());
        const auto found = automation::findClass(spelling);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, sampleRecord());
    }
    EXPECT_EQ(automation::resolveClass("sample.CLASS").record, sampleRecord());

    // Registering again replaces the record, also one spelt in another case.
    automation::registerClass(sampleRecord("SAMPLE.Class", "/bin/false"));
    EXPECT_EQ(automation::findClass("Sample.Class"), sampleRecord("SAMPLE.Class", "/bin/false"));
    EXPECT_EQ(QDir(automation::classRegistryFolder()).entryList(QDir::Files),
              QStringList({"SAMPLE.Class.ini"}));
}

TEST(ClassRegistry, WhatIsNotAProgrammaticNameOrAnAbsolutePathIsRefusedAndNothingIsWritten)
{
    const QString badNames[] = {"",
                                "NoPeriod",
                                ".Leading",
                                "Trailing.",
                                "Two..Periods",
                                "1st.Class",
                                "With Space.Class",
                                "Slash/In.Name",
                                "../Escape.Class",
                                "Far.TooLongANameForAProgrammaticNameXXXXX",
                                "A." + QString(38, u'x')}; // one character too many
    for (const QString &name : badNames) {
        SCOPED_TRACE(name.toStdString());
        const auto error = raised([&] { automation::registerClass(sampleRecord(name)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), platform::InvalidProcedureCall);
        EXPECT_FALSE(automation::findClass(name));
    }
    const auto relative
        = raised([] { automation::registerClass(sampleRecord("Sample.Class", "bin/quelvar")); });
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->number(), platform::InvalidProcedureCall);
    EXPECT_TRUE(QDir(automation::classRegistryFolder()).isEmpty());

    // The longest name there may be: 39 characters.
    const QString longest = "A." + QString(37, u'x');
    automation::registerClass(sampleRecord(longest));
    EXPECT_TRUE(automation::findClass(longest));
}

TEST(ClassRegistry, ResolvingWhatCannotBeCreatedRaises429NamingIt)
{
    automation::registerClass(sampleRecord("Moved.Server", "/no/such/server"));
    QDir().mkpath(automation::classRegistryFolder());
    QFile garbled(automation::classRegistryFolder() + "/Garbled.Class.ini");
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("this is \"not a record\n[at all");
    garbled.close();

    const struct
    {
        QString progId;
        QString mentions;
    } cases[] = {
        {"Nobody.Nothing", "\"Nobody.Nothing\" is not a registered class"},
        // How to register one: its package, or its program run once, and where records go.
        {"Nobody.Nothing", "run \"quelvar\""},
        {"Nobody.Nothing", automation::classRegistryFolder()},
        {"Not a name", "\"Not a name\" is not a registered class"},
        {"Garbled.Class", "\"Garbled.Class\" is not a registered class"},
        {"Moved.Server", "/no/such/server"},
        {"Moved.Server", automation::classRegistryFolder() + "/Moved.Server.ini"},
    };
    for (const auto &expected : cases) {
        SCOPED_TRACE(expected.progId.toStdString());
        const auto error = raised([&] { automation::resolveClass(expected.progId); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), automation::CannotCreateObject);
        EXPECT_TRUE(error->description().startsWith("ActiveX component can't create object: "))
            << error->description().toStdString();
        EXPECT_TRUE(error->description().contains(expected.mentions))
            << error->description().toStdString();
    }
}

TEST(ClassRegistry, AFolderThatCannotBeWrittenRaises75)
{
    // The data folder is a file: no registry folder can be made under it.
    const QString blocked = QDir(test::scratchFolder()).filePath("data-is-a-file");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Set before registerClass runs, which has to work out its folder from the variable at that
    // moment.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    const auto error = raised([] { automation::registerClass(sampleRecord()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), platform::PathFileAccessError);
}

} // namespace
