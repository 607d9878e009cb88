/*
 * Appends timestamped GBK entries to LOGWY.TXT in the temporary work folder. Write returns
 * silently when RunFromCD is true, when no folder path exists, or on any exception, so logging
 * never disturbs its caller.
 */
#include "DiagnosticLog.h"

#include "platform/core/Formats.h"
#include "platform/core/GbkText.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/ProgramDir.h"

QString DiagnosticLog::FilePath()
{
    const QString dir = TempWorkDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("LOGWY.TXT");
}

void DiagnosticLog::Write(const QString &text)
{
    try {
        if (RunFromCD())
            return;
        const QString path = FilePath();
        if (path.isEmpty())
            return;
        // The log holds whole bank answers: only this user may read it.
        PrivateFiles::append(path, Gbk::encode(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n") + text));
    } catch (...) {
    }
}
