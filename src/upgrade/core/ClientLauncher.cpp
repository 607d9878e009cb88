/*
 * Turns the hand-over arguments into a program, an argument list and a working folder, and starts
 * the program detached without a shell.
 */
#include "ClientLauncher.h"

#include "CommandLine.h"
#include "PathGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

ClientLauncher::Command ClientLauncher::commandFor(const UpgradeArguments &arguments)
{
    Command c;
    QStringList words = CommandLine::split(arguments.clientCommandLine);
    if (!words.isEmpty() && QDir::isAbsolutePath(PathGuard::slashes(words.first())))
        c.program = PathGuard::slashes(words.takeFirst());
    else {
        // A first word that is not an absolute path is dropped anyway, and the handed-over
        // executable takes its place.
        if (!words.isEmpty())
            words.removeFirst();
        c.program = PathGuard::slashes(arguments.clientExecutable);
    }
    c.arguments = words;
    const QString install = PathGuard::slashes(arguments.installDir);
    // When the installation folder is not an existing folder, the program's own folder is used
    // instead.
    c.workingDirectory = QFileInfo(install).isDir() ? install : QFileInfo(c.program).absolutePath();
    return c;
}

bool ClientLauncher::start(const Command &command)
{
    if (command.program.isEmpty())
        return false;
    return QProcess::startDetached(command.program, command.arguments, command.workingDirectory);
}
