// The main window and the account views against the sandbox bank through
// the real bank session: the first show's fetch into the account page, a
// statement over several pages, the keep-alive alternation on the wire.

#include "bank/core/BankCookieJar.h"
#include "model/TServerClock.h"
#include "platform/core/Formats.h"
#include "bank/core/BankNetwork.h"
#include "bank/core/BankBrowser.h"
#include "BankTestSupport.h"
#include "bank/branches/BranchDirectory.h"
#include "SandboxProcess.h"
#include "shell/core/SessionKeeper.h"
#include "shell/core/StatementModel.h"
#include "shell/core/SubAccountModel.h"
#include "model/TAccount.h"
#include "shell/windows/TAccountFm.h"
#include "shell/windows/TAcctDetailfm.h"
#include "model/TCurrency.h"
#include "shell/windows/TFrameAcct.h"
#include "bank/core/TGetData.h"
#include "shell/core/TGetDataSessionBank.h"
#include "shell/windows/TMainfm.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/core/TWebDownloader.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest/QTest>

namespace {

// The longest wait on the sandbox; each wait ends as soon as its condition holds.
constexpr int kWaitMs = 5000;


class MainSandboxTest : public SandboxBankTest
{
public:
    void SetUp() override
    {
        SandboxBankTest::SetUp();
        // The base may skip the test or fail fatally; window then stays null, and TearDown's
        // delete of it does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The session bank here is the real one, not FakeSessionBank; TearDown uninstalls it.
        TGetDataSessionBank::InstallForClient();
        TMainfm::Ext().confirmExit = [](QWidget *) { return true; };
        // An empty terminate keeps any exit path from ending the test process.
        TMainfm::Ext().terminate = [] {};
        login();
        // Picks the card by number among the logged-in user's accounts; if it is absent, the
        // assert stops the test.
        for (const auto &a : CurrentUser->Accounts)
            if (a->AccountNo == QLatin1String(kBeijingCard))
                CurrentAccount = a.get();
        ASSERT_NE(CurrentAccount, nullptr);
        BranchDirectory::ChooseForBranch(CurrentAccount->BranchId);
        window = new TMainfm;
        page = new TAccountFm(window);
        window->AttachAccountPage(page);
    }
    void TearDown() override
    {
        delete window;
        TMainfm::Ext() = {};
        SessionBank::Install(nullptr);
        CurrentAccount = nullptr;
        SandboxBankTest::TearDown();
    }

    void login()
    {
        SandboxBankTest::login(QStringLiteral("zhangwei"), QStringLiteral("123456"));
    }

    QStringList txcodes(qint64 since)
    {
        QStringList out;
        // Only requests logged since the given sequence number that carry a transaction code.
        for (const auto &e : bank->requestLog(since))
            if (!e.txcode.isEmpty())
                out << e.txcode;
        return out;
    }
    qint64 lastSeq()
    {
        const auto log = bank->requestLog();
        // 0 for an empty log; taking it before an action lets txcodes show only that action's
        // requests.
        return log.isEmpty() ? 0 : log.last().seq;
    }

    static constexpr const char *kBeijingCard = "6222020200012345678";
    TMainfm *window = nullptr;
    TAccountFm *page = nullptr;
};

TEST_F(MainSandboxTest, FirstShowFillsTheAccountPageFromTheBank)
{
    window->show();
    // The sandbox account has six sub-accounts, so the wait ends once the first fetch has filled
    // the model.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Frame->Model->rowCount() == 6; }, kWaitMs));
    const auto &rows = page->Frame->Model->rows();
    // Sorted by currency code: the CNY sub-account first.
    EXPECT_EQ(rows.front().code, QStringLiteral("01"));
    EXPECT_EQ(page->Frame->Model->index(0, SubAccountModel::ColCashTotal).data().toString(),
              QStringLiteral("58,000.00"));
    page->Frame->SetTarget(QStringLiteral("01"));
    // Without quotes only CNY converts: the totals stay "-".
    EXPECT_EQ(page->Frame->LabTotal->text(), QStringLiteral("-"));
}

TEST_F(MainSandboxTest, StatementOverSeveralPages)
{
    // Ten lines per page: the 27 lines arrive as 10, 10 and 7, hence three requests.
    ASSERT_TRUE(bank->configure(QStringLiteral("statement_page_size"), 10));
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Frame->Model->rowCount() == 6; }, kWaitMs));
    const TAccount *usd = nullptr;
    for (const auto &s : CurrentAccount->SubAccounts)
        if (s->Currency && s->Currency->Code == QLatin1String("14") && s->AccSign == QLatin1String("00002"))
            usd = s.get();
    ASSERT_NE(usd, nullptr);
    TAcctDetailfm dlg(*usd, window);
    // A range of 100 days ending today by the program's clock.
    dlg.edtBeginDate->setDate(Formats::dateOf(ProgramNow()).addDays(-100));
    dlg.edtEndDate->setDate(Formats::dateOf(ProgramNow()));
    const qint64 since = lastSeq();
    dlg.Query();
    // Query has returned with every page loaded, so rows and log are checked at once.
    EXPECT_EQ(dlg.Model->rowCount(), 27);
    EXPECT_EQ(txcodes(since), (QStringList{"310200", "310200", "310200"}));
}

TEST_F(MainSandboxTest, KeepAliveAlternatesOnTheWire)
{
    const qint64 since = lastSeq();
    Settings->LastRequestTick = 1000;
    // With both ticks at 1000, the two nows lie 360001 and 720004 ticks past the last request and
    // the last keep-alive.
    Settings->LastKeepAliveTick = 1000;
    for (uint32_t now : {1000u + 360001u, 1000u + 2 * 360002u}) {
        // Goes through the installed real session bank, and each call must report a keep-alive.
        const auto r = SessionKeeper::Tick(*Settings, -1, now, CurrentAccount, SessionBank::Current());
        EXPECT_TRUE(r.keepAliveSent);
        // The navigation finishes in the background.
        EXPECT_TRUE(QTest::qWaitFor([] { return BankBrowser::Instance()->PendingNavigations() == 0; }, kWaitMs));
    }
    // The two keep-alives send different transactions, in this order.
    EXPECT_EQ(txcodes(since), (QStringList{"320800", "310700"}));
    // The keep-alives leave LastRequestTick at 1000, so they do not count as activity.
    EXPECT_EQ(Settings->LastRequestTick, 1000u);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication removes its own options from argv before gtest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
