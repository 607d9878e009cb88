// The calculator pages in the browser engine: their script's formulas held
// to the client's table of cases, the pages over the data files that the
// server-time thread fetched from the sandbox, bad data shown as "暂无数据"
// without a script error, a missing page, the window's page commands, and a
// bank time that never arrives.

#include "FormulaCases.h"
#include "SandboxProcess.h"
#include "platform/core/ProgramDir.h"
#include "shell/core/TKestrovaThread.h"
#include "tools/windows/TFormEG.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Cleared by every Installation; each test that checks it expects it to be empty at the end.
QStringList g_scriptErrors;

// Replaces the default handler, so only warnings starting with "calculator page" are kept and
// every other message is dropped.
void captureScriptErrors(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("calculator page")))
        g_scriptErrors << message;
}

bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    // Polls every 10 ms up to ms; the default limit is 15 s.
    for (int waited = 0; waited < ms && !done(); waited += 10)
        QTest::qWait(10);
    // done() is checked once more, so a condition met at the very end still counts.
    return done();
}

// Runs a script in the window's page and waits for its value.
QVariant run(TFormEG *window, const QString &script)
{
    // Shared storage keeps the callback's target valid if it fires after waitFor has given up and
    // run has returned.
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    window->WBCaculator->page()->runJavaScript(script, [result](const QVariant &v) {
        result->first = true;
        result->second = v;
    });
    // When the script never answers in time, the result is an invalid QVariant.
    waitFor([result] { return result->first; });
    return result->second;
}

QJsonObject runJson(TFormEG *window, const QString &script)
{
    // The object is stringified inside the page and parsed here. Bad JSON gives an empty object,
    // whose "ok" reads false.
    return QJsonDocument::fromJson(run(window, QStringLiteral("JSON.stringify(%1)").arg(script)).toString().toUtf8()).object();
}

// The program folder with the shipped calculator pages.
struct Installation {
    QTemporaryDir dir;
    // The Data folder is left empty, so every test starts without data files.
    Installation()
    {
        const QString pages = dir.filePath(QStringLiteral("FinanceCalculator/html"));
        QDir().mkpath(pages);
        QDir().mkpath(dir.filePath(QStringLiteral("FinanceCalculator/Data")));
        // OSTREL_DATA_DIR is a string macro joined to the literal at compile time.
        const QDir shipped(QStringLiteral(OSTREL_DATA_DIR "/FinanceCalculator/html"));
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), pages + u'/' + f);
        setProgramDir(dir.path());
        g_scriptErrors.clear();
    }
    QString dataFile(const char *name) const { return dir.filePath(QStringLiteral("FinanceCalculator/Data/") + QLatin1String(name)); }
};

// Opens a page and waits until its script has settled.
TFormEG *open(const char *page, const char *state = "ready")
{
    // The backslashed relative path is passed as the client passes it.
    TFormEG *window = OpenCalculatorPage(QStringLiteral("FinanceCalculator\\html\\") + QLatin1String(page));
    // Each poll runs its own script. The page's script sets data-state on body once it settles,
    // for example "ready" or "nodata".
    const bool settled = waitFor([window, state] {
        return run(window, QStringLiteral("document.body ? document.body.getAttribute('data-state') : ''")).toString() ==
               QLatin1String(state);
    });
    // EXPECT rather than ASSERT because the window is still returned to the caller.
    EXPECT_TRUE(settled) << page;
    return window;
}

QString text(TFormEG *window, const QString &id)
{
    return run(window, QStringLiteral("document.getElementById('%1').innerText").arg(id)).toString();
}

// Fetches the server time and the data files from the sandbox, as the client
// does after login; false when the thread reported no time.
bool fetchFromSandbox(const SandboxProcess &bank, double *serverTime = nullptr)
{
    TKestrovaThread thread(bank.baseUrl().toString());
    // Stays -1 when serverTimeFetched is never emitted.
    double days = -1;
    // A direct connection runs the lambda in the worker thread. A queued one would wait for this
    // thread's event loop, which is blocked in wait(), so days would stay -1.
    QObject::connect(&thread, &TKestrovaThread::serverTimeFetched, &thread, [&days](double d) { days = d; },
                     Qt::DirectConnection);
    thread.start();
    thread.wait();
    if (serverTime)
        *serverTime = days;
    return days >= 0;
}

TEST(CalculatorPages, ScriptFormulasMatchTheTable)
{
    Installation install;
    TFormEG *window = open("CalcLoan.htm");
    // 'g' with 17 digits passes each double to the script without losing precision.
    for (const SavingsCase &c : kSavingsCases) {
        const QJsonObject r = runJson(window, QStringLiteral("Calc.savings(%1, %2, '%3', %4, '%5', %6)")
                                                  .arg(c.principal, 0, 'g', 17)
                                                  .arg(c.rate, 0, 'g', 17)
                                                  .arg(QLatin1String(c.start))
                                                  .arg(c.months)
                                                  .arg(QLatin1String(c.end))
                                                  .arg(c.decimals));
        ASSERT_TRUE(r.value(QStringLiteral("ok")).toBool()) << c.name;
        EXPECT_EQ(r.value(QStringLiteral("maturity")).toString().toStdString(), c.maturity) << c.name;
        EXPECT_EQ(r.value(QStringLiteral("days")).toInt(), c.days) << c.name;
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("interest")).toDouble(), c.interest) << c.name;
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("tax")).toDouble(), c.tax) << c.name;
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("net")).toDouble(), c.net) << c.name;
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("total")).toDouble(), c.total) << c.name;
    }
    for (const LoanCase &c : kLoanCases) {
        const QJsonObject r = runJson(window, QStringLiteral("Calc.loan(%1, %2, %3, %4, 2)")
                                                  .arg(c.principal, 0, 'g', 17)
                                                  .arg(c.rate, 0, 'g', 17)
                                                  .arg(c.months)
                                                  .arg(c.equalPrincipal ? QStringLiteral("true") : QStringLiteral("false")));
        ASSERT_TRUE(r.value(QStringLiteral("ok")).toBool()) << c.name;
        const QJsonArray payments = r.value(QStringLiteral("payments")).toArray();
        // One payment per month is expected.
        ASSERT_EQ(payments.size(), c.months) << c.name;
        EXPECT_DOUBLE_EQ(payments.first().toDouble(), c.first) << c.name;
        EXPECT_DOUBLE_EQ(payments.last().toDouble(), c.last) << c.name;
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("totalPayment")).toDouble(), c.total) << c.name;
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("totalInterest")).toDouble(), c.interest) << c.name;
    }
    const auto quote = [](const char *code) {
        // An unknown code gives null, which is passed to the script as null.
        const CalcFormulas::QuotePrice *q = quoteOf(code);
        return q ? QStringLiteral("{unit:%1,buy:%2,cashBuy:%3,sell:%4}")
                       .arg(q->unit, 0, 'g', 17).arg(q->buy, 0, 'g', 17).arg(q->cashBuy, 0, 'g', 17).arg(q->sell, 0, 'g', 17)
                 : QStringLiteral("null");
    };
    for (const ExchangeCase &c : kExchangeCases) {
        const QVariant v = run(window, QStringLiteral("Calc.exchange(%1, %2, %3, %4, %5)")
                                           .arg(c.amount, 0, 'g', 17)
                                           .arg(quote(c.from), quote(c.to))
                                           .arg(c.cash ? QStringLiteral("true") : QStringLiteral("false"))
                                           .arg(c.decimals));
        EXPECT_DOUBLE_EQ(v.toDouble(), c.result) << c.name;
    }
    // The script's rounding is the client's: decided on decimal digits.
    EXPECT_EQ(run(window, QStringLiteral("Calc.toText(1.005, 2)")).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(run(window, QStringLiteral("Calc.toText(0.1 + 0.2, 2)")).toString(), QStringLiteral("0.30"));
    EXPECT_EQ(run(window, QStringLiteral("Calc.toText(-0.001, 2)")).toString(), QStringLiteral("0.00"));
    // February 30 is not a date, so ok must be false.
    EXPECT_FALSE(runJson(window, QStringLiteral("Calc.savings(100, 3, '2008-02-30', 12, '', 2)"))
                     .value(QStringLiteral("ok")).toBool());
    window->close();
    EXPECT_TRUE(g_scriptErrors.isEmpty()) << g_scriptErrors.join(u'\n').toStdString();
}

TEST(CalculatorPages, PagesShowTheSandboxDataAndCalculate)
{
    Installation install;
    SandboxProcess bank;
    ASSERT_TRUE(bank.start()) << bank.errorString().toStdString();
    const QDateTime bankClock(QDate(2007, 8, 20), QTime(12, 0, 0));
    ASSERT_TRUE(bank.setClock(bankClock, true));
    double serverTime = 0;
    ASSERT_TRUE(fetchFromSandbox(bank, &serverTime));
    // The bank's clock, as Beijing time.
    const QDateTime beijing = bankClock.toTimeZone(QTimeZone(8 * 3600));
    // Whole days since 1899-12-30 plus the fraction of the day, so noon in Beijing adds 0.5.
    EXPECT_NEAR(serverTime, QDate(1899, 12, 30).daysTo(beijing.date()) + beijing.time().msecsSinceStartOfDay() / 86400000.0,
                1e-6);
    ASSERT_TRUE(QFile::exists(install.dataFile("ExchangeRate.xml")));
    ASSERT_TRUE(QFile::exists(install.dataFile("ForeignSaveRate.xml")));

    TFormEG *quotes = open("InfoQuotePrice.htm");
    // innerText separates table cells with tabs.
    EXPECT_TRUE(text(quotes, QStringLiteral("table")).contains(QStringLiteral("美元\t708.23\t695.80\t711.78")))
        << text(quotes, QStringLiteral("table")).toStdString();
    quotes->close();

    TFormEG *rates = open("InfoForeignSaveRate.htm");
    EXPECT_TRUE(text(rates, QStringLiteral("table")).contains(QStringLiteral("美元\t1.15\t2.75\t3.00\t3.15\t3.35\t3.40")));
    rates->close();

    TFormEG *exchange = open("CalcExRate.htm");
    // A function expression that picks an option by its visible text; the calls below append the
    // arguments.
    const QString pick = QStringLiteral(
        "(function(id, name){var s=document.getElementById(id);"
        "for(var i=0;i<s.options.length;++i) if(s.options[i].text==name) s.selectedIndex=i;})");
    run(exchange, pick + QStringLiteral("('from','美元'); ") + pick + QStringLiteral("('to','人民币'); "
        "document.getElementById('amount').value='1,000'; document.getElementById('btnCalc').click();"));
    // The amount typed with a thousands separator, '1,000', is accepted.
    EXPECT_EQ(text(exchange, QStringLiteral("converted")), QStringLiteral("7,082.30"));
    run(exchange, pick + QStringLiteral("('to','日元'); document.getElementById('btnCalc').click();"));
    EXPECT_EQ(text(exchange, QStringLiteral("converted")), QStringLiteral("148,788"));
    // A non-numeric amount leaves the result empty.
    run(exchange, QStringLiteral("document.getElementById('amount').value='abc'; document.getElementById('btnCalc').click();"));
    EXPECT_TRUE(text(exchange, QStringLiteral("converted")).isEmpty());
    exchange->close();

    TFormEG *saving = open("CalcForeSaving.htm");
    // Setting selectedIndex from script fires no change event, so onchange is called directly to
    // fill the rate.
    run(saving, pick + QStringLiteral("('currency','美元'); document.getElementById('currency').onchange(); ") + pick +
                    QStringLiteral("('term','一年'); document.getElementById('term').onchange();"
                                   "document.getElementById('amount').value='10000';"
                                   "document.getElementById('start').value='2007-01-01';"
                                   "document.getElementById('btnCalc').click();"));
    EXPECT_EQ(run(saving, QStringLiteral("document.getElementById('rate').value")).toString(), QStringLiteral("3.35"));
    EXPECT_EQ(text(saving, QStringLiteral("maturity")), QStringLiteral("2008-01-01"));
    // 10000 at 3.35% for one year is 335.00; 335.00 - 47.86 = 287.14 net, and 10,287.14 with the
    // principal.
    EXPECT_EQ(text(saving, QStringLiteral("interest")), QStringLiteral("335.00"));
    EXPECT_EQ(text(saving, QStringLiteral("tax")), QStringLiteral("47.86"));
    EXPECT_EQ(text(saving, QStringLiteral("net")), QStringLiteral("287.14"));
    EXPECT_EQ(text(saving, QStringLiteral("total")), QStringLiteral("10,287.14"));
    saving->close();

    TFormEG *loan = open("CalcLoan.htm");
    // Calculated with the page's default inputs.
    run(loan, QStringLiteral("document.getElementById('btnCalc').click();"));
    EXPECT_EQ(text(loan, QStringLiteral("payment")), QStringLiteral("8,606.64"));
    EXPECT_EQ(text(loan, QStringLiteral("totalInterest")), QStringLiteral("3,279.72"));
    loan->close();
    EXPECT_TRUE(g_scriptErrors.isEmpty()) << g_scriptErrors.join(u'\n').toStdString();
}

TEST(CalculatorPages, BadDataShowsNoDataAndAFailedFetchKeepsTheOldFiles)
{
    Installation install;
    SandboxProcess bank;
    ASSERT_TRUE(bank.start()) << bank.errorString().toStdString();
    // No data files yet.
    TFormEG *quotes = open("InfoQuotePrice.htm", "nodata");
    EXPECT_TRUE(text(quotes, QStringLiteral("table")).contains(QStringLiteral("暂无数据")));
    quotes->close();

    // A cut-off file and a document of another kind.
    for (const QByteArray &bytes : {QByteArray("<?xml version=\"1.0\"?>\r\n<ExchangeRates><Rate code=\"14\""),
                                    QByteArray("<?xml version=\"1.0\"?><Other><Rate code=\"14\" buy=\"1\"/></Other>"),
                                    QByteArray("\xff\xfe garbage")}) {
        QFile f(install.dataFile("ExchangeRate.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        for (const char *page : {"InfoQuotePrice.htm", "CalcExRate.htm"}) {
            TFormEG *w = open(page, "nodata");
            EXPECT_TRUE(run(w, QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("暂无数据")));
            w->close();
        }
    }

    // Good files first; a later broken answer leaves them as they were.
    ASSERT_TRUE(fetchFromSandbox(bank));
    QFile good(install.dataFile("ExchangeRate.xml"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The contents after a good fetch, compared after the broken one.
    const QByteArray before = good.readAll();
    good.close();
    // The sandbox is told to send a corrupt rates document. The fetch still reports a time, so it
    // returns true, but the file must not change.
    ASSERT_TRUE(bank.control("calculator?doc=rates&kind=corrupt").value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(fetchFromSandbox(bank));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), before);
    EXPECT_TRUE(g_scriptErrors.isEmpty()) << g_scriptErrors.join(u'\n').toStdString();
}

TEST(CalculatorPages, BankTimeThatNeverArrivesChangesNothing)
{
    Installation install;
    SandboxProcess bank;
    ASSERT_TRUE(bank.start()) << bank.errorString().toStdString();
    // The time answer is delayed 3000 ms while the fetch limit is lowered to 200 ms, so the thread
    // reports no time.
    ASSERT_TRUE(bank.control("calculator?doc=time&kind=delay&delay_ms=3000").value(QStringLiteral("ok")).toBool());
    // FetchTimeoutMs is static, so it is restored for the tests that follow.
    const int saved = TKestrovaThread::FetchTimeoutMs;
    TKestrovaThread::FetchTimeoutMs = 200;
    EXPECT_FALSE(fetchFromSandbox(bank));
    TKestrovaThread::FetchTimeoutMs = saved;
    // Without a bank time no data files are fetched.
    EXPECT_FALSE(QFile::exists(install.dataFile("ExchangeRate.xml")));
}

TEST(CalculatorPages, WindowFollowsPageCommandsOnly)
{
    Installation install;
    // Written into the pages folder to show that a name beginning with x can still be a page and
    // not a command.
    QFile xinxi(TFormEG::PagesDir() + QStringLiteral("/xinxi.htm"));
    ASSERT_TRUE(xinxi.open(QIODevice::WriteOnly));
    xinxi.write("<html><body data-state=\"ready\">xinxi</body></html>");
    xinxi.close();
    QList<QUrl> external;
    // Captures URLs instead of opening them; reset to nullptr at the end.
    TFormEG::OpenExternal = [&external](const QUrl &url) { external << url; };

    // The QPointer becomes null once the window is deleted after 'exit'.
    QPointer<TFormEG> window = open("CalcLoan.htm");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->WBCaculator->contextMenuPolicy(), Qt::NoContextMenu);
    const QPoint at = window->pos();
    run(window, QStringLiteral("location.href = 'x-5y12';"));
    // 'x-5y12' moves the window by (-5, 12) and leaves the page where it was.
    EXPECT_TRUE(waitFor([&] { return window->pos() == at + QPoint(-5, 12); }, 3000));
    EXPECT_TRUE(window->WBCaculator->url().path().endsWith(QLatin1String("CalcLoan.htm")));

    // An outside address goes to OpenExternal and the page stays on CalcLoan.htm.
    run(window, QStringLiteral("location.href = 'https://example.invalid/rates?x=1';"));
    EXPECT_TRUE(waitFor([&] { return !external.isEmpty(); }, 3000));
    EXPECT_EQ(external.value(0), QUrl(QStringLiteral("https://example.invalid/rates?x=1")));
    EXPECT_TRUE(window->WBCaculator->url().path().endsWith(QLatin1String("CalcLoan.htm")));

    // A page whose name starts with x is a page.
    run(window, QStringLiteral("location.href = 'xinxi.htm';"));
    EXPECT_TRUE(waitFor([&] { return window->WBCaculator->url().path().endsWith(QLatin1String("xinxi.htm")); }, 5000));
    // The earlier move stays: opening a page does not reset the position.
    EXPECT_EQ(window->pos(), at + QPoint(-5, 12));

    // Files outside the pages' folder are not opened.
    run(window, QStringLiteral("location.href = '../../secret.txt';"));
    // A fixed wait, because ignoring the link changes nothing that could be polled.
    QTest::qWait(200);
    EXPECT_TRUE(window->WBCaculator->url().path().endsWith(QLatin1String("xinxi.htm")));

    run(window, QStringLiteral("location.href = 'exit';"));
    // 'exit' closes the window, and the QPointer turns null when it is deleted.
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }, 3000));
    TFormEG::OpenExternal = nullptr;
}

TEST(CalculatorPages, MissingPageShowsANoticeThatCloses)
{
    Installation install;
    // A page that does not exist shows a no-data notice whose link closes the window.
    QPointer<TFormEG> window = OpenCalculatorPage(QStringLiteral("FinanceCalculator\\html\\Missing.htm"));
    EXPECT_TRUE(waitFor([&] {
        return run(window, QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(QStringLiteral("暂无数据"));
    }));
    run(window, QStringLiteral("document.querySelector('a').click();"));
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }, 3000));
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is created, as Qt WebEngine requires.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A QApplication, not a QCoreApplication, because TFormEG is a widget window.
    QApplication app(argc, argv);
    // Installed before the tests run so every page warning is caught.
    qInstallMessageHandler(captureScriptErrors);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
