/*
 * Answers argument queries from a replacement list when one is set, otherwise from Qt's own list,
 * looked up afresh on each call.
 */
#include "CommandLine.h"

#include "platform/win/ProgramPath.h"

#include <QCoreApplication>
#include <optional>

namespace {

std::optional<QStringList>& argumentsOverride()
{
    // The optional tells no replacement from an empty one, which makes ParamCount() 0.
    static std::optional<QStringList> arguments;
    return arguments;
}

QStringList arguments()
{
    if (argumentsOverride())
        return *argumentsOverride();
    QStringList all = QCoreApplication::arguments();
    if (!all.isEmpty())
        all.removeFirst();
    return all;
}

} // namespace

int ParamCount()
{
    return int(arguments().size());
}

UnicodeString ParamStr(int index)
{
    if (index == 0)
        return GetProgramFileName();
    const QStringList all = arguments();
    // With two arguments, index 2 reads all[1], while 3 or -1 gives an empty text.
    return index > 0 && index <= all.size() ? all[index - 1] : UnicodeString();
}

void SetCommandLineArguments(const QStringList& arguments)
{
    argumentsOverride() = arguments;
}

void ResetCommandLineArguments()
{
    argumentsOverride().reset();
}
