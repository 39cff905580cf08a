#include "error.h"

namespace quelvar::platform {

namespace {

// The text of the exception being handled, which is no Error.
QString foreignText()
{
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

Error::Error(int number, QString description)
    : m_number(number)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{}

QString Error::standardDescription(int number)
{
    switch (number) {
    case InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call");
    case SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case FileNotFound:
        return QStringLiteral("File not found");
    case PermissionDenied:
        return QStringLiteral("Permission denied");
    case PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case ObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case CancelSelected:
        return QStringLiteral("Cancel was selected.");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

Error currentError(const ForeignError &foreign)
{
    try {
        throw;
    } catch (const Error &error) {
        return error;
    } catch (...) {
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
