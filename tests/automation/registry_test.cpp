// The per-user class registry: records by programmatic name, found without regard to case,
// refused when the name or path is not one, and errors that name what could not be created.

#include "automation/classregistry.h"
#include "automation/protocol.h"
#include "support/isolation.h"
#include "support/raised.h"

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

TEST(ClassRegistry, RecordsLiveInTheUsersDataFolderAndAreFoundWithoutRegardToCase)
{
    // The expected path is built from the variable itself, so the registry folder has to follow
    // XDG_DATA_HOME.
    EXPECT_EQ(automation::classRegistryFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/quelvar/classes");
    // Nothing may be found yet; otherwise the lookups below could succeed on a leftover record.
    EXPECT_FALSE(automation::findClass("Sample.Class"));

    automation::registerClass(sampleRecord());
    // The file is named after the programmatic name with its case kept, which the last check of
    // this test depends on.
    EXPECT_TRUE(QFile::exists(automation::classRegistryFolder() + "/Sample.Class.ini"));
    for (const QString spelling : {"Sample.Class", "sample.class", "SAMPLE.CLASS"}) {
        SCOPED_TRACE(spelling.toStdString());
        const auto found = automation::findClass(spelling);
        // An ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, sampleRecord());
    }
    EXPECT_EQ(automation::resolveClass("sample.CLASS"), sampleRecord());

    // Registering again replaces the record, also one spelt in another case.
    automation::registerClass(sampleRecord("SAMPLE.Class", "/bin/false"));
    // Comparing an optional with a record is false when the optional is empty, so a missing record
    // fails here without being dereferenced.
    EXPECT_EQ(automation::findClass("Sample.Class"), sampleRecord("SAMPLE.Class", "/bin/false"));
    // Where file names are case-sensitive, both spellings could lie side by side. The listing
    // proves that the older file is gone.
    EXPECT_EQ(QDir(automation::classRegistryFolder()).entryList(QDir::Files),
              QStringList({"SAMPLE.Class.ini"}));
}

TEST(ClassRegistry, WhatIsNotAProgrammaticNameOrAnAbsolutePathIsRefusedAndNothingIsWritten)
{
    // The slashes matter because the name becomes a file name: "../Escape.Class" would land
    // outside the registry folder. The last name has 41 characters, and COM allows a ProgID 39.
    const QString badNames[] = {"",
                                "NoPeriod",
                                ".Leading",
                                "Trailing.",
                                "Two..Periods",
                                "1st.Class",
                                "With Space.Class",
                                "Slash/In.Name",
                                "../Escape.Class",
                                "Far.TooLongANameForAProgrammaticNameXXXXX"};
    for (const QString &name : badNames) {
        SCOPED_TRACE(name.toStdString());
        const auto error = raised([&] { automation::registerClass(sampleRecord(name)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), platform::InvalidProcedureCall);
        // This call stands outside raised(), so a malformed name must give an empty result here,
        // not an error.
        EXPECT_FALSE(automation::findClass(name));
    }
    // The name is valid this time, which leaves the path without a leading slash as the one reason
    // to refuse.
    const auto relative
        = raised([] { automation::registerClass(sampleRecord("Sample.Class", "bin/quelvar")); });
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->number(), platform::InvalidProcedureCall);
    // Checked once after all the refusals, so a file left by any of them shows. A folder that was
    // never made counts as empty too.
    EXPECT_TRUE(QDir(automation::classRegistryFolder()).isEmpty());
}

TEST(ClassRegistry, ResolvingWhatCannotBeCreatedRaises429NamingIt)
{
    // Registering accepts an absolute path to a program that does not exist; it is resolveClass
    // that objects.
    automation::registerClass(sampleRecord("Moved.Server", "/no/such/server"));
    QDir().mkpath(automation::classRegistryFolder());
    // The name follows the pattern of a real record, so the lookup gets as far as the unreadable
    // contents.
    QFile garbled(automation::classRegistryFolder() + "/Garbled.Class.ini");
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("this is \"not a record\n[at all");
    // Closing flushes the buffered bytes, so that resolveClass reads the garbled text and not an
    // empty file.
    garbled.close();

    const struct
    {
        // For a name without a usable record the message quotes the name; for "Moved.Server" it
        // must give the missing path.
        QString progId;
        QString mentions;
    } cases[] = {
        {"Nobody.Nothing", "\"Nobody.Nothing\" is not a registered class"},
        {"Not a name", "\"Not a name\" is not a registered class"},
        {"Garbled.Class", "\"Garbled.Class\" is not a registered class"},
        {"Moved.Server", "/no/such/server"},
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
