/*
 * Looks up Qt's options by exact name in a fixed table, and turns a list of arguments into argc
 * and argv: arguments are gathered first, then the first call of count() or values() settles them
 * into pointers.
 */
#include "toolkitoptions.h"

#include <algorithm>
#include <utility>

namespace quelvar::platform {

const QList<ToolkitOption> &toolkitOptions()
{
    using namespace Qt::Literals::StringLiterals;
    static const QList<ToolkitOption> options = {
        {"platform"_L1, true},      {"platformpluginpath"_L1, true},
        {"platformtheme"_L1, true}, {"plugin"_L1, true},
        {"qmljsdebugger"_L1, true}, {"qwindowgeometry"_L1, true},
        {"qwindowicon"_L1, true},   {"qwindowtitle"_L1, true},
        {"session"_L1, true},       {"style"_L1, true},
        {"stylesheet"_L1, true},    {"reverse"_L1, false},
        {"widgetcount"_L1, false},  {"display"_L1, true},
        {"geometry"_L1, true},      {"name"_L1, true},
        {"title"_L1, true},         {"icon"_L1, true},
        {"visual"_L1, true},        {"nograb"_L1, false},
        {"dograb"_L1, false},
    };
    return options;
}

const ToolkitOption *findToolkitOption(QByteArrayView name)
{
    const QList<ToolkitOption> &options = toolkitOptions();
    const auto found = std::find_if(options.cbegin(), options.cend(), [name](const auto &option) {
        return QByteArrayView(option.name.data(), option.name.size()) == name;
    });
    // Points into the static list, so it outlives the call.
    return found == options.cend() ? nullptr : &*found;
}

ArgumentVector::ArgumentVector(QByteArrayList arguments)
    : m_arguments(std::move(arguments))
{}

void ArgumentVector::append(const QByteArray &argument)
{
    // Once settled, an argument added here would be missing from the pointers and the count.
    Q_ASSERT(m_values.empty());
    m_arguments.append(argument);
}

void ArgumentVector::settle()
{
    // The closing null leaves m_values non-empty even without arguments, so the rest runs once and
    // a count or pointer Qt has changed since is not reset.
    if (!m_values.empty())
        return;
    // data() detaches bytes shared with another QByteArray, so the pointers lead to writable ones
    // owned here.
    for (QByteArray &argument : m_arguments)
        m_values.push_back(argument.data());
    m_count = int(m_arguments.size());
    m_values.push_back(nullptr);
}

int &ArgumentVector::count()
{
    settle();
    return m_count;
}

char **ArgumentVector::values()
{
    settle();
    return m_values.data();
}

} // namespace quelvar::platform
