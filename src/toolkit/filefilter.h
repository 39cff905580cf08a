#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The platform's file filter, "Programs (*.exe)|*.exe|All Files (*.*)|*.*", read into the name
// filters of Qt's file dialog.
namespace quelvar::toolkit {

// One description and pattern pair of a Filter, as Qt's dialog shows it.
struct FilterPair
{
    QString description;
    QString qtNameFilter;
    // The pair holds "*.exe", the platform's programs, which here are the files this user may
    // run, whatever their names. Qt's name filter then lets every name through, and
    // ProgramsProxy shows the runnable files and those that match the pair's other patterns.
    bool programs = false;
    QStringList otherPatterns;
};

// The pairs of a Filter in their order; a description without a pattern is dropped.
QList<FilterPair> filterPairs(const QString &filter);

// Whether one of the pairs asks for the platform's programs.
bool asksForPrograms(const QList<FilterPair> &pairs);

} // namespace quelvar::toolkit
