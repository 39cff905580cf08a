#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The helper program quelvar-test-recorder: started by a test, it records how it was started.
namespace quelvar::test {

struct RecordedStart
{
    QString program;
    QString workingFolder;
    QStringList arguments;
    int openDescriptors = -1; // all of them, 0, 1 and 2 included
    bool addinAddressSeen = false;
    std::optional<QString> platformVariable; // QT_QPA_PLATFORM, when it was set
};

// The recorder's path in the build tree.
QString recorderPath();

// Copies the recorder to path (making folders), so that tests can start it from awkward places.
QString copyRecorderTo(const QString &path);

// Points the recorder (through the environment its children inherit) at a fresh record file.
QString armRecorder();

// Waits (running the event loop, up to kPatienceMs) for the recorder to write its record.
std::optional<RecordedStart> waitForRecord(const QString &recordFile);

} // namespace quelvar::test
