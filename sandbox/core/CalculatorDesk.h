#pragma once

#include "HttpExchange.h"
#include "Router.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>

class SandboxBank;

// The finance-calculator data service: the bank's time and the two data
// documents of the calculator pages (the bank's quote per 100 units of each
// currency, and its savings rates). Each answer is an XML document whose
// element "string" carries the text; the two data texts are XML documents
// themselves, written escaped inside it.
//
// Control: /__sandbox/calculator?doc=time|rates|save&kind=corrupt|missing|delay|none[&delay_ms=N]
// makes every later answer of that document go wrong (none: right again).
class CalculatorDesk
{
public:
    static inline const QString kBase = QStringLiteral("/webservice/caculator/GetCaculatorParam.asmx/");
    static inline const QString kControlPath = QStringLiteral("/__sandbox/calculator");

    explicit CalculatorDesk(SandboxBank &bank);

    void registerRoutes(Router &router);

    HttpReply serveTime(const HttpRequestView &request);
    HttpReply serveRates(const HttpRequestView &request);
    HttpReply serveSaveRates(const HttpRequestView &request);
    HttpReply serveControl(const HttpRequestView &request);

    // The texts inside the answers (tests read them).
    QString timeText() const;
    QString ratesText() const;
    QString saveRatesText() const;

private:
    struct Fault {
        QString kind;
        int delayMs = 0;
    };
    HttpReply answer(const QString &doc, const QString &text);

    SandboxBank &m_bank;
    mutable std::mutex m_mutex;
    QHash<QString, Fault> m_faults;
};
