#pragma once
// The image fetch of the login window (the verification picture): a GET
// with the session's cookies, the body stored in a file. It travels with
// the session cookies, so its certificates are verified like every other
// bank request (no check is ever switched off).
//
// The file is written so that only this user may read it, and replaces
// whatever stood at the path: a symbolic link there is replaced, not
// followed.
//
// The fetch gives up when BankTiming::FetchStallLimitMs passes without
// progress (counted from the start and again from every chunk received).
// A gzip- or zlib-compressed body is stored inflated. It waits in a
// BlockingWait (the window keeps painting, user input is discarded) and
// holds the transaction guard, so no bank transaction can start meanwhile.
// GUI thread only.

#include <QString>

class ImageFetcher
{
public:
    // Raises EConnectError for every failure (empty or bad address, no
    // connection, HTTP error status, time-out, TLS failure, a compressed
    // body that does not inflate, a file that cannot be written) and
    // EResponseError when a bank transaction is in progress.
    static void FetchToFile(const QString &url, const QString &path);
};
