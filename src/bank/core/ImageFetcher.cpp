/*
 * Downloads the login verification image into a private file. FetchToFile checks the address and
 * holds the transaction guard for the whole fetch. It runs a BankHttpRequest inside a BlockingWait
 * whose limit restarts on every progress signal. A compressed body is then inflated and the file
 * replaced, and every failure becomes an EConnectError through fail.
 */
#include "ImageFetcher.h"

#include "BankBrowser.h"
#include "BankHttpRequest.h"
#include "BankNetwork.h"
#include "BankTiming.h"
#include "BodyInflater.h"
#include "model/ForexErrors.h"
#include "platform/core/PrivateFiles.h"
#include "TransactionGuard.h"
#include "platform/core/BlockingWait.h"


namespace {

[[noreturn]] void fail(const QString &reason)
{
    throw EConnectError(QStringLiteral("无法获取图片：") + reason);
}

} // namespace

void ImageFetcher::FetchToFile(const QString &url, const QString &path)
{
    if (url.trimmed().isEmpty())
        fail(QStringLiteral("empty address"));
    const QUrl u = BankNetwork::ToUrl(url);
    if (!u.isValid() || u.host().isEmpty())
        fail(QStringLiteral("bad address"));

    TransactionGuard::Lock lock;
    BankHttpRequest::Options options;
    options.userAgent = "tiehttp";
    options.acceptEncoding = "gzip, deflate";
    BankHttpRequest request(u, options);

    // The limit counts from the start and anew from every chunk received.
    BlockingWait wait;
    QObject::connect(&request, &BankHttpRequest::finished, &wait, &BlockingWait::finish);
    QObject::connect(&request, &BankHttpRequest::progress, &wait, &BlockingWait::restartLimit);
    request.start();
    // A request that already finished inside start needs no wait.
    if (!request.isFinished())
        wait.run(BankTiming::FetchStallLimitMs());

    if (!request.isFinished()) {
        request.abort();
        fail(QStringLiteral("no progress within the time limit"));
    }
    // Any outcome but a page, such as an HTTP error status, a time-out or a network failure, is
    // reported with the status and the error name.
    if (BankBrowser::OutcomeOf(request) != BankBrowser::Outcome::Page)
        fail(QStringLiteral("HTTP %1 / %2").arg(request.status()).arg(request.errorName()));

    QByteArray body = request.body();
    const QByteArray encoding = request.header("Content-Encoding").trimmed().toLower();
    const bool encoded = encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
    // The gzip signature is checked too, so a body compressed without a Content-Encoding header is
    // still stored inflated. Raw deflate is tried only when the header says deflate.
    if (encoded || BodyInflater::LooksGzip(body)) {
        auto inflated = BodyInflater::Inflate(body, BankNetwork::kMaxBodyBytes, encoding == "deflate");
        if (!inflated)
            fail(QStringLiteral("compressed body does not inflate"));
        body = std::move(*inflated);
    }

    if (!PrivateFiles::replace(path, body))
        fail(QStringLiteral("cannot write the file"));
}
