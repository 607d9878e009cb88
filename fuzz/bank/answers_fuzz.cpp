// Any body the bank might send, decoded as the transport decodes it, goes
// through the answer check and every reader. Each must end normally or with
// EResponseError; nothing else may escape, nothing may crash.
//
// The first byte chooses the declared character set and the branch whose
// reading rules apply; the rest is the body.

#include "bank/core/AnswerCheck.h"
#include "bank/core/AnswerDocument.h"
#include "bank/core/AnswerReaders.h"
#include "model/ForexErrors.h"
#include "bank/core/PageText.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "bank/branches/TBeiJingBranchController.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "bank/branches/TShangHaiBranchController.h"
#include "model/TUser.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Runs its body only on the first call in the process. The application object and the shared
// instances are created once and never deleted, and the currency list gets three entries before
// any reader runs.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char *argv[] = {arg0, nullptr};
    new QCoreApplication(argc, argv);
    SharedInstances::Create();
    CurrencyList->Build({QStringLiteral("14=美元|USD|US DOLLAR||1"), QStringLiteral("27=日元|JPY|JAPANESE YEN||1"),
                         QStringLiteral("38=欧元|EUR|EURO||1")});
}

// Catches EResponseError only, so any other exception escapes and fails the run. Each reader runs
// in its own guard, so one rejected page does not skip the readers after it.
void guarded(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EResponseError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUp();
    // An empty input has no selector byte; returning here keeps data[0] from being read.
    if (size == 0)
        return 0;
    // The index is selector & 7, so it is always 0 to 7 and within the eight names. Example:
    // selector 0x4B gives 0x4B & 7 = 3, which picks "utf-16".
    static const char *charsets[] = {"", "gb2312", "utf-8", "utf-16", "GBK", "iso-8859-1", "x-unknown", "unicode"};
    const uint8_t selector = data[0];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString page = PageText::Clean(PageText::Decode(body, QLatin1String(charsets[selector & 7])));
    const AnswerDocument doc = AnswerDocument::Load(page);

    // Both controllers are static, so they are built once per process rather than for every input.
    static TShangHaiBranchController shanghai{QString(), QString()};
    static TBeiJingBranchController beijing{QString()};
    // Bits 3 and up, taken mod 3, choose the branch: 1 is Shanghai, 2 is Beijing, 0 is none.
    // Example: 0x4B >> 3 = 9, and 9 % 3 = 0, so no branch applies.
    const TBranchBankController *branch = (selector >> 3) % 3 == 1 ? static_cast<const TBranchBankController *>(&shanghai)
                                        : (selector >> 3) % 3 == 2 ? &beijing
                                                                   : nullptr;
    // A page the check rejects ends the run here, so only pages that pass it reach the readers.
    try {
        AnswerCheck::CheckAnswer(doc);
    } catch (const EResponseError &) {
        return 0;
    }

    TUser user(Settings);
    user.UserId = QStringLiteral("U");
    QString key;
    guarded([&] { AnswerReaders::Login(doc, Settings, QStringLiteral("P"), &key); });
    guarded([&] { AnswerReaders::Accounts(doc, user); });
    // The sub-account, balance, statement, trade, delegate and history readers all work on this
    // one card, which belongs to the user.
    auto *card = user.Accounts.Emplace<TAccount>(Settings, &user);
    guarded([&] { AnswerReaders::SubAccounts(doc, *card); });
    guarded([&] { AnswerReaders::Balance(doc, *card); });
    TInCom statement(Settings);
    statement.Account = card;
    guarded([&] { AnswerReaders::Statement(doc, statement, true, branch); });
    // The statement is read twice, with the flag true and then false, so both paths run on the
    // same page and the same statement object.
    guarded([&] { AnswerReaders::Statement(doc, statement, false, branch); });
    TBargaining trade(Settings, card);
    guarded([&] { AnswerReaders::RateAnswer(doc, trade); });
    guarded([&] { AnswerReaders::DealAnswer(doc, trade); });
    TDelegate order(Settings, card);
    // Bit 6 of the selector sets this flag. It is independent of the charset bits 0 to 2 but is
    // also part of the branch bits.
    guarded([&] { AnswerReaders::DelegateAnswer(doc, order, (selector & 64) != 0); });
    TDelegateOpponent appended(Settings, card);
    guarded([&] { AnswerReaders::DelegateOpponentAnswer(doc, appended); });
    TBargainingHistory history(Settings, card);
    // Each of the four list kinds reads page 1 into the same history object, so later kinds start
    // from whatever the earlier ones left there.
    for (auto kind : {AnswerReaders::DealList::HistoryDeals, AnswerReaders::DealList::HistoryOrders,
                      AnswerReaders::DealList::TodayDeals, AnswerReaders::DealList::TodayOrders})
        guarded([&] { AnswerReaders::DealListPage(doc, history, kind, 1, branch); });
    guarded([&] { AnswerReaders::SingleContract(doc, history); });
    // Sorting comes last, so it orders whatever all the readers left in the history.
    history.SortNewestFirst();
    return 0;
}
