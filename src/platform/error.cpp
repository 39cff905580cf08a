/*
 * Builds Error objects from a number and text, and turns whatever exception is in flight into an
 * Error or a description. The helpers take no exception argument: each rethrows the current one
 * and sorts it by catch clause, Error first. What is not an Error goes through foreignText(),
 * which rethrows it once more to reach what().
 */
#include "error.h"

#include <QCoreApplication>

namespace quelvar::platform {

namespace {

// The text of the exception being handled, which is no Error.
QString foreignText()
{
    // A bare throw with no exception being handled calls std::terminate(), so callers must be
    // inside a catch block.
    try {
        throw;
    } catch (const std::exception &exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return {};
    }
}

} // namespace

Error::Error(int number)
    : Error(number, standardDescription(number))
{}

// The members initialize in declaration order, so m_what converts the already moved-in
// m_description; what() can then return a pointer that lives as long as the Error.
Error::Error(int number, QString description)
    : m_number(number)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{}

QString Error::standardDescription(int number)
{
    switch (number) {
    case InvalidProcedureCall:
        return QCoreApplication::translate("quelvar::platform::Error", "Invalid procedure call");
    case SubscriptOutOfRange:
        return QCoreApplication::translate("quelvar::platform::Error", "Subscript out of range");
    case FileNotFound:
        return QCoreApplication::translate("quelvar::platform::Error", "File not found");
    case PermissionDenied:
        return QCoreApplication::translate("quelvar::platform::Error", "Permission denied");
    case PathFileAccessError:
        return QCoreApplication::translate("quelvar::platform::Error", "Path/File access error");
    case ObjectNotSet:
        return QCoreApplication::translate("quelvar::platform::Error",
                                           "Object variable or With block variable not set");
    case CancelSelected:
        return QCoreApplication::translate("quelvar::platform::Error", "Cancel was selected.");
    // Numbers without a case get this general text, among them TypeMismatch (13) and NotSupported
    // (438).
    default:
        return QCoreApplication::translate("quelvar::platform::Error",
                                           "Application-defined or object-defined error");
    }
}

Error currentError(const ForeignError &foreign)
{
    try {
        throw;
    } catch (const Error &error) {
        return error;
    } catch (...) {
        // Still inside the handler here, so foreignText() can rethrow the same exception.
        return foreign(foreignText());
    }
}

QString describeCurrentException()
{
    try {
        throw;
    } catch (const Error &error) {
        return error.description();
    } catch (...) {
        return foreignText();
    }
}

} // namespace quelvar::platform
