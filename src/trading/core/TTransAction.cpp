/*
 * Sends one trade request and, once the bank has answered, brings the local model up to date and
 * has the success dialog shown. A money request is written to the journal as sent before Execute,
 * and its outcome (unknown, refused or done) is written after it. Send errors are rethrown
 * unchanged after their journal line. After a returned send, each bookkeeping step runs inside
 * afterDeal, so a failure is logged and the next step still runs, in this order: journal, build
 * the record and success text, file it or mark the cancelled order, apply balances, notify, then
 * show the dialog. TradeEnvironment carries every list, callback and clock the steps use.
 */
#include "TTransAction.h"
#include "model/TServerClock.h"

#include "BusyGuard.h"
#include "TradeJournal.h"
#include "TradeTexts.h"

#include "bank/branches/TJiLinBranchController.h"
#include "bank/core/DiagnosticLog.h"
#include "model/ForexErrors.h"
#include "model/SharedInstances.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/TCurrency.h"
#include "model/TMarketList.h"
#include "platform/core/Formats.h"
#include "shell/core/NotificationRouter.h"

#include <QMutexLocker>

#include <memory>
#include <typeinfo>

namespace {

void logAfterDeal(const QString &what, const QString &why)
{
    DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\nafter the deal, ") + what
                         + QStringLiteral(" failed: ") + why);
}

// Runs one step of the bookkeeping after the deal; its failure is logged.
template <typename F>
void afterDeal(const char *what, F &&step)
{
    // Forex errors, standard exceptions and anything else are all caught and logged; nothing
    // leaves afterDeal, which is what keeps later steps from turning a returned send into a
    // failure.
    try {
        step();
    } catch (const EForexError &e) {
        logAfterDeal(QString::fromLatin1(what), e.message());
    } catch (const std::exception &e) {
        logAfterDeal(QString::fromLatin1(what), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logAfterDeal(QString::fromLatin1(what), QStringLiteral("unknown error"));
    }
}

QString codeOf(const TCurrency *c)
{
    // A missing currency yields an empty code instead of a null dereference.
    return c ? c->Code : QString();
}

} // namespace

QString DealSuccess::TitleLine() const
{
    return title + QStringLiteral("交易成功");
}

QString DealSuccess::ContractLine() const
{
    // A cancel shows the number of the order it cancelled, so the line is prefixed with 原.
    return (cancel ? QStringLiteral("原") : QString()) + QStringLiteral("合同号为：") + contractNo;
}

QString DealSuccess::SoldLine() const
{
    if (!withAmounts)
        return QString();
    // An amount that could not be worked out is shown as "--"; without amounts the line is empty.
    return QStringLiteral("卖出金额：") + (soldKnown ? Formats::formatGrouped(sold, 2) : QStringLiteral("--"));
}

QString DealSuccess::BoughtLine() const
{
    if (!withAmounts)
        return QString();
    return QStringLiteral("买入金额：") + (boughtKnown ? Formats::formatGrouped(bought, 2) : QStringLiteral("--"));
}

QString DealSuccess::RateLine() const
{
    return withAmounts ? QStringLiteral("成交汇率：") + Formats::formatRate(rate) : QString();
}

TradeEnvironment TradeEnvironment::FromShared()
{
    TradeEnvironment env;
    env.today = BargainingToday;
    env.history = BargainingHistory;
    env.currentAccount = CurrentAccount;
    env.onlyDemandDeposits = OnlyDemandDeposits;
    // True only when the current branch controller is a TJiLinBranchController or derives from it.
    env.fullAmountBranch = dynamic_cast<const TJiLinBranchController *>(CurrentBranchController().get()) != nullptr;
    // BankFeedLock is held while the shared BankMarketList is read; with no market list an empty
    // CrossRateResult is returned.
    env.crossRate = [](const QString &a, const QString &b) {
        if (!BankMarketList)
            return CrossRateResult{};
        QMutexLocker lock(BankFeedLock);
        return CrossRate(a, b, *BankMarketList);
    };
    // The clock is read each time it is called, not captured here.
    env.now = [] { return ProgramNow(); };
    return env;
}

DoTransResult TTransAction::DoTrans(TBargainingBase &request, bool showBusy, bool today, const TradeEnvironment &env)
{
    DoTransResult result;
    BusyScope busy(showBusy);

    // The money request is journalled before it leaves.
    const QString moneyCode = TradeJournal::MoneyTxCode(request);
    // Only requests that MoneyTxCode gives a code for are journalled; quotes and other steps are
    // sent without an entry.
    if (env.journal && !moneyCode.isEmpty()) {
        JournalEntry entry = TradeJournal::EntryFor(request, moneyCode);
        // A new order or appended order is told from the ones before it by
        // its number: none of these can be it.
        if (env.today && !dynamic_cast<const TDelegateCancel *>(&request))
            for (const auto &d : env.today->Details)
                entry.known << d->ContractNo;
        // An empty id (the write failed) turns every later journal call into a no-op.
        result.journalId = env.journal->Sent(entry);
    }
    auto journal = [&](const QString &event, const QString &contract, const QString &text) {
        if (env.journal && !result.journalId.isEmpty())
            env.journal->Outcome(result.journalId, event, contract, text);
    };

    auto *trade = dynamic_cast<TBargaining *>(&request);
    // The amount the customer typed, before the answer replaces it.
    const double typed = trade ? TypedAmount(*trade) : 0;
    try {
        request.Execute();
    } catch (const EOutcomeUnknown &e) {
        journal(QStringLiteral("unknown"), QString(), e.Detail());
        throw;
    } catch (const EForexError &e) {
        journal(QStringLiteral("refused"), QString(), e.message());
        throw;
    } catch (...) {
        journal(QStringLiteral("refused"), QString(), QStringLiteral("error before an answer"));
        throw;
    }

    // The send has returned: from here on nothing is reported as failed.
    const std::type_info &type = typeid(request);
    QString title;
    std::unique_ptr<TBargainingDetail> record;
    TBargainingDetail *cancelled = nullptr;
    bool twoWay = false;
    afterDeal("the journal", [&] {
        QString contract;
        // A cancel journals the number of the order it cancelled; a trade journals the number that
        // the answer set.
        if (auto *c = dynamic_cast<TDelegateCancel *>(&request))
            contract = c->ContractNo;
        else if (trade)
            contract = trade->ContractNo;
        if (!moneyCode.isEmpty())
            journal(QStringLiteral("done"), contract, QString());
    });
    afterDeal("building the deal record", [&] {
        // One timestamp for the record, taken from the environment's clock when one is given.
        const double now = env.now ? env.now() : ProgramNow();
        auto newRecord = [&](const TBargaining &t) {
            auto d = std::make_unique<TBargainingDetail>();
            d->ContractNo = t.ContractNo;
            d->BuyCurrency = t.BuyCurrency;
            d->SellCurrency = t.SellCurrency;
            d->BillFlag = t.BillFlag;
            d->Ratio = t.Ratio;
            d->BuyAmount = t.BuyAmount;
            d->SaleAmount = t.SellAmount;
            return d;
        };
        if (type == typeid(TBargaining)) {
            // Only step 0003 produces a record and a title; other steps end with neither, so no
            // dialog is shown for them.
            if (trade->Step == QLatin1String("0003")) {
                title = QStringLiteral("实时交易");
                record = newRecord(*trade);
                record->ContractTime = now;
                record->StatusCode = QStringLiteral("5");
            }
        } else if (type == typeid(TDelegate)) {
            const auto &o = static_cast<const TDelegate &>(request);
            record = newRecord(o);
            record->DealTime = now;
            record->StatusCode = QStringLiteral("4");
            // Type 339 takes ShutRate only, 340 takes both QuotePrice and ShutRate as a two-way
            // order, and any other type is titled as 338 with QuotePrice only.
            if (o.OrderType == QLatin1String("339")) {
                title = OrderTypeText(o.OrderType);
                record->BadRatio = o.ShutRate;
            } else if (o.OrderType == QLatin1String("340")) {
                title = QStringLiteral("双向委托");
                record->ProfitRatio = o.QuotePrice;
                record->BadRatio = o.ShutRate;
                twoWay = true;
            } else {
                title = OrderTypeText(QStringLiteral("338"));
                record->ProfitRatio = o.QuotePrice;
            }
        } else if (type == typeid(TDelegateOpponent)) {
            const auto &o = static_cast<const TDelegateOpponent &>(request);
            title = QStringLiteral("追加挂单");
            record = newRecord(o);
            record->DealTime = now;
            record->ProfitRatio = o.QuotePrice;
            record->BadRatio = o.ShutRate;
            record->StatusCode = QStringLiteral("6");
        } else if (type == typeid(TDelegateCancel)) {
            title = QStringLiteral("委托撤单");
            // A cancel files nothing new: it only looks up the order in today's list; if the order
            // is not found, nothing is marked later.
            if (env.today)
                cancelled = env.today->FindDetail(static_cast<const TDelegateCancel &>(request).ContractNo);
        }
        result.success.title = title;
        result.success.cancel = type == typeid(TDelegateCancel);
        if (auto *c = dynamic_cast<TDelegateCancel *>(&request))
            result.success.contractNo = c->ContractNo;
        else if (trade)
            result.success.contractNo = trade->ContractNo;
        // An instant deal: the missing amount from the deal's rate.
        if (record && type == typeid(TBargaining) && record->Ratio > 0 && env.crossRate) {
            const CrossRateResult cr = env.crossRate(codeOf(record->BuyCurrency), codeOf(record->SellCurrency));
            const DealAmounts a = CompleteDealAmounts(*record, cr.kind);
            result.success.withAmounts = a.showAmounts;
            result.success.rate = record->Ratio;
            result.success.bought = a.buy;
            result.success.sold = a.sale;
            result.success.boughtKnown = a.buyKnown;
            result.success.soldKnown = a.saleKnown;
        }
    });

    // The branch's whole-balance marker: a typed 9 is not booked locally.
    const bool marker = IsFullAmountMarker(typed, env.fullAmountBranch);
    auto notify = [&](int message) {
        afterDeal("a notification", [&] {
            if (env.notify)
                env.notify(message, 1);
        });
    };
    auto file = [&] {
        afterDeal("filing the deal record", [&] {
            if (!record)
                return;
            // Today's list is used as a TBargainingHistory, so both targets share Details. When
            // the chosen list is absent, the record is dropped and recorded stays false.
            TBargainingHistory *list = today ? static_cast<TBargainingHistory *>(env.today) : env.history;
            if (list) {
                // The record is moved in, so a second call finds it null and does nothing.
                list->Details.Add(std::move(record));
                result.recorded = true;
            }
        });
    };
    auto applyBalances = [&] {
        bool changed = false;
        afterDeal("applying the deal to the balances", [&] {
            // Balances are touched only with a current account and the demand-deposits-only
            // setting. The account notification is sent only when ApplyDealToBalances reports a
            // change.
            if (env.currentAccount && env.onlyDemandDeposits)
                changed = ApplyDealToBalances(env.currentAccount, request);
        });
        result.balancesChanged = changed;
        if (changed)
            notify(MsgAccountChanged);
    };

    // A two-way order always notifies and applies balances, even on the whole-balance branch; the
    // marker only stops it from being filed.
    if (twoWay) {
        if (!marker)
            file();
        notify(today ? MsgDealsChanged : MsgHistoryChanged);
        applyBalances();
    } else {
        // A found cancel counts as a record. With the marker, neither the status change nor the
        // filing happens, and no list notification goes out.
        const bool hasRecord = record || cancelled;
        if (hasRecord && !marker) {
            if (cancelled)
                afterDeal("marking the order cancelled", [&] { cancelled->StatusCode = QStringLiteral("2"); });
            else
                file();
            notify(today ? MsgDealsChanged : MsgHistoryChanged);
        }
        // The whole-balance branch books nothing locally, so its balances are left as they are.
        if (!env.fullAmountBranch)
            applyBalances();
        // On this path the busy window is hidden before the success dialog appears.
        busy.Hide();
    }

    // Without a title nothing is shown; shownSuccess is set only if the presenter returned
    // normally.
    if (!title.isEmpty() && env.presenter) {
        afterDeal("the success dialog", [&] {
            env.presenter->ShowDealSuccess(result.success);
            result.shownSuccess = true;
        });
    }
    return result;
}
