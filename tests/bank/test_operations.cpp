// Bank operations against a scripted bank, for the cases the sandbox bank
// cannot stage: a failure on a later statement page, page counts beyond
// belief, requests refused before anything is sent.

#include "model/TServerClock.h"
#include "BankTestSupport.h"
#include "bank/core/EAnswerError.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "bank/core/TGetData.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "TestHttpServer.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"

#include <cmath>
#include <limits>

namespace {

// Builds one GBK-encoded statement page with the given page count, the continuation key A_STR and
// a single detail line.
QByteArray statementPage(int pageCount, const char *aStr)
{
    return gbkXml(QStringLiteral("<ROOT><PAGECOUNT>%1</PAGECOUNT><A_STR>%2</A_STR><DETAILLIST><L>"
                                 "<CHANGEDATE>2007/08/20</CHANGEDATE><CHANGEPLACE>p</CHANGEPLACE>"
                                 "<CHANGEAMOUNT>1</CHANGEAMOUNT><INOUT>1</INOUT><MEMO>m</MEMO><BALANCE>1</BALANCE>"
                                 "</L></DETAILLIST></ROOT>")
                      .arg(pageCount)
                      .arg(QLatin1String(aStr)));
}

class OperationsTest : public BankTest
{
public:
    OperationsTest()
    {
        makeUser();
        // Every message-box request is recorded as text instead of being shown. The destructor
        // removes the observer so later tests never append to a destroyed list.
        m_observer = Msg::addObserver([this](const Msg::Request &r) { boxes << r.text; });
    }
    ~OperationsTest() override { Msg::removeObserver(m_observer); }

    // Points the data server at the scripted server's path, so every bank request in the test
    // reaches the handler.
    void useBank(TestHttpServer &server) { Settings->DataSvrIp = server.base() + QStringLiteral("/app/vodMain"); }

    QStringList boxes;

private:
    int m_observer = 0;
};

} // namespace

TEST_F(OperationsTest, AFailureOnALaterStatementPageEmptiesTheStatement)
{
    // Page 3 fails once as a bank error answer and once as a dropped connection, and both must end
    // the same way.
    for (const char *failure : {"error", "drop"}) {
        TestHttpServer server([&](const TestRequest &r) {
            const QByteArray page = r.param("PAGE");
            // Page 2 is answered only when the request carries page 1's key K1 and CURRENT_PAGE 1.
            // This checks that each follow-up request quotes the previous page; any other request
            // falls through to the failure.
            if (page == "1")
                return reply(200, "text/xml; charset=gb2312", statementPage(3, "K1"));
            if (page == "2" && r.param("A_STR") == "K1" && r.param("CURRENT_PAGE") == "1")
                return reply(200, "text/xml; charset=gb2312", statementPage(3, "K2"));
            if (QByteArray(failure) == "drop")
                return reply(200).hangUp();
            return reply(200, "text/xml; charset=gb2312",
                         gbkXml(QStringLiteral("<ROOT><ERROR><ERRORLIST><E>x</E></ERRORLIST></ERROR></ROOT>")));
        });
        useBank(server);
        TInCom q(Settings);
        q.Account = card().SubAccounts.Item(0);
        boxes.clear();
        // The failure is reported through a message box, not an exception. The rows already read
        // from pages 1 and 2 are dropped and Incomplete is set.
        EXPECT_NO_THROW(TGetData::LoadStatement(q)) << failure;
        EXPECT_EQ(q.Details.Count(), 0) << failure;
        EXPECT_TRUE(q.Incomplete) << failure;
        EXPECT_EQ(boxes, QStringList{QStringLiteral("通讯故障，请稍后再试")}) << failure;
        // Exactly three requests show that the load neither retries the failed page nor goes on
        // past it.
        EXPECT_EQ(server.requests().size(), 3u) << failure;
    }
}

TEST_F(OperationsTest, APageCountBeyondBeliefIsAFailure)
{
    TestHttpServer server([](const TestRequest &) {
        // A page count of 99999999 is refused after the first page instead of starting to fetch
        // the rest.
        return reply(200, "text/xml", "<ROOT><PAGECOUNT>99999999</PAGECOUNT><CONTRACTLIST/></ROOT>");
    });
    useBank(server);
    TBargainingHistory h(Settings, &card());
    h.TransType = QStringLiteral("3116");
    try {
        TGetData::LoadHistory(h);
        // Reached only if LoadHistory returns normally.
        ADD_FAILURE() << "no failure";
    } catch (const EResponseError &e) {
        // The refusal carries the generic answer-error message.
        EXPECT_EQ(e.message(), EAnswerError::GenericMessage());
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OperationsTest, TodaysListAsksForToday)
{
    TestHttpServer server([](const TestRequest &) {
        return reply(200, "text/xml", "<ROOT><PAGECOUNT>1</PAGECOUNT><CONTRACTLIST/></ROOT>");
    });
    useBank(server);
    TBargainingToday t(Settings, &card());
    // The range is set to thirty days back to show that LoadToday replaces it with the bank's
    // today.
    t.BeginDate = t.EndDate = Formats::today() - 30; // today's list ignores the range
    t.TransType = QStringLiteral("3115");
    TGetData::LoadToday(t);
    ASSERT_EQ(server.requests().size(), 1u);
    // The bank's today: Beijing's date, not the computer's.
    const QByteArray today = Formats::bankDate(ProgramToday()).toLatin1();
    EXPECT_EQ(server.requests()[0].param("STARTDATE"), today);
    EXPECT_EQ(server.requests()[0].param("ENDDATE"), today);
    EXPECT_EQ(server.requests()[0].param("TXCODE"), QByteArray("320600"));
}

TEST_F(OperationsTest, RequestsThatCannotBeRightAreNeverSent)
{
    TestHttpServer server([](const TestRequest &) { return reply(200, "text/xml", "<ROOT/>"); });
    useBank(server);
    TBargaining t(Settings, &card());
    t.TransDir = QStringLiteral("1");
    // A step of "0004" is refused before sending. The NaN sell amount after it is refused as well.
    t.Step = QStringLiteral("0004");
    EXPECT_THROW(TGetData::SendBargaining(t), EResponseError);
    t.Step = QStringLiteral("0001");
    t.SellAmount = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(TGetData::SendBargaining(t), EResponseError);
    // A cancel built with a null second argument is refused too. The empty request list afterwards
    // shows that none of the three refusals reached the server.
    TDelegateCancel c(Settings, nullptr);
    EXPECT_THROW(TGetData::SendDelegateCancel(c), EResponseError);
    EXPECT_TRUE(server.requests().empty());
}
