#pragma once
// The background update: once after the login a thread reads the update
// description (an ini file), fetches the files it lists into the program
// folder's "Temp" folder and checks them. When the description names a
// program to run, the customer is asked on the GUI thread; only when the
// customer agrees is it opened there.
//
// Description ([Product] Version, RunFileName, DownloadURL, FileCount;
// [FileList] one "path[,size]" per key): with UpdateWay 1 it and the files
// are fetched over http(s), otherwise copied from the paths named.
//
// Files are written only into "Temp", each under the last component of its
// listed path, which must be a plain file name (no "..", no separators, no
// control characters). The program to run must be a plain name among the
// fetched files. Every failure ends the thread silently; nothing is run
// then.

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>

class TSettings;

struct UpdateOptions
{
    QString iniUrl;        // UpgradeIniUrl
    int updateWay = 0;     // 1: fetched over http(s); otherwise copied
    double version = 0;    // the installed version
    QString proxyHost;     // empty: no proxy
    int proxyPort = 0;
    QString programFolder; // "Temp" lies below it
};

struct UpdateFetch
{
    enum class Ending { Nothing, Ready, Failed };
    Ending ending = Ending::Nothing;
    QString detail;        // why it stopped
    QStringList files;     // the fetched files, full paths
    QString runFile;       // full path of the program to run, or empty
};

// The fetch itself; runs on the calling thread (which needs no running
// event loop: transfers wait in a local one). `stop` ends it early.
UpdateFetch FetchUpdateFiles(const UpdateOptions &options, const std::atomic<bool> &stop);

// True for a name that can only mean a file in the folder it is put in.
bool IsPlainFileName(const QString &name);

class TUpdateThread : public QThread
{
    Q_OBJECT
public:
    // Limits of the transfers; tests shorten them.
    static inline int IniDeadlineMs = 30000;
    static inline int FileDeadlineMs = 300000;
    static constexpr qint64 kMaxIniBytes = 64 * 1024;
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

    static inline const QString kRunQuestion = QStringLiteral("新版本程序已下载完毕，是否现在运行%1？");

    // Asks the customer (GUI thread) and opens the file with the system's
    // default handler; tests replace them.
    static std::function<bool(const QString &file)> AskToRun;
    static std::function<bool(const QString &file)> Open;

    // Takes the values it needs from the settings (on the calling, GUI
    // thread), registers with BackgroundThreads and starts. The thread
    // deletes itself when done.
    static TUpdateThread *Start(const TSettings &settings);
    static TUpdateThread *Start(const UpdateOptions &options);

    explicit TUpdateThread(const UpdateOptions &options);
    ~TUpdateThread() override;

    void stop() { m_stop = true; }
    const UpdateFetch &fetch() const { return m_fetch; }

signals:
    // Delivered on the GUI thread after the files were fetched and checked.
    void filesReady(const QString &runFile);

protected:
    void run() override;

private:
    UpdateOptions m_options;
    UpdateFetch m_fetch;
    std::atomic<bool> m_stop{false};
};
