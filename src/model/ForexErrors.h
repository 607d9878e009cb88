#pragma once
// The error kinds of the bank layer. Each carries a text ready to show to
// the customer; handlers catch them by kind.

#include <QString>
#include <exception>

class EForexError : public std::exception
{
public:
    explicit EForexError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The bank answered with an error, an unusable document, or the request
// failed. Every failure of a bank transaction is one of these.
class EResponseError : public EForexError
{
public:
    using EForexError::EForexError;
};

// A money request (a deal, an order, an appended order, a cancel) left for
// the bank, but no checked answer came back: the time ran out, the
// connection dropped, or the answer could not be read. The bank may have
// carried it out. Deliberately not an EResponseError: a handler that reports
// EResponseError as a failed trade must never report this one so, because
// the customer would then trade again. The handler says that the result is
// unknown and checks today's deals; nothing is ever sent again by itself.
class EOutcomeUnknown : public EForexError
{
public:
    EOutcomeUnknown(QString txCode, QString detail)
        : EForexError(Message()), m_txCode(std::move(txCode)), m_detail(std::move(detail))
    {
    }
    static QString Message()
    {
        return QStringLiteral("银行没有答复这笔交易，交易结果未知，可能已经成交。正在向银行查询今日成交和账户，请勿重复提交！");
    }
    // The transaction code of the request, e.g. "320100".
    const QString &TxCode() const noexcept { return m_txCode; }
    // What went wrong on the way (for the diagnostic log; never secrets).
    const QString &Detail() const noexcept { return m_detail; }

private:
    QString m_txCode;
    QString m_detail;
};

// The chosen branch has no controller.
class ENoBranchError : public EForexError
{
public:
    ENoBranchError() : EForexError(QStringLiteral("此分行未开通外汇交易客户端！")) {}
    using EForexError::EForexError;
};

// A failed connection; handlers treat it like EResponseError.
class EConnectError : public EForexError
{
public:
    using EForexError::EForexError;
};
