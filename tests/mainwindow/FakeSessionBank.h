/*
 * Implements SessionBank for the tests by recording each call's name in calls and driving results
 * from public fields that a test sets beforehand. LoadSubAccounts, UpdateSubAccounts, LoadBalance
 * and LoadStatement go through maybeFail. maybeFail first copies tickOnRequest into
 * Settings->LastRequestTick when touchesRequestTick is set, then throws once if failNext is set.
 * KeepAliveOrders can fail the same way but never moves the tick, and KeepAliveSubAccounts only
 * records. duringFetch runs before the failure check, so it can arm failNext for the same fetch.
 */
#pragma once
// A session bank for the tests: records every call, hands out prepared
// sub-accounts and statement lines, fails on request, and can behave like
// the real transport by moving LastRequestTick.

#include "model/ForexErrors.h"
#include "shell/core/SessionBank.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "model/TSettings.h"
#include "model/SharedInstances.h"

#include <QStringList>
#include <functional>
#include <vector>

// One prepared sub-account: code is looked up in CurrencyList, code followed by chaoHui forms
// AccSign and the AccountNo suffix, usable goes to UseBalance and total to Balance.
struct FakeSub {
    const char *code;
    const char *chaoHui;
    double usable;
    double total;
    // A brace list such as {"14", "0", 100, 100} leaves this out, so such sub-accounts get
    // DemandSaveType().
    QString saveType = DemandSaveType();
};

class FakeSessionBank : public SessionBank
{
public:
    QStringList calls;
    std::vector<FakeSub> subs;
    bool failNext = false;          // the next bank call raises EResponseError
    QString failText = QStringLiteral("通讯故障，请稍后再试");
    bool busy = false;
    bool pageUnavailable = false;
    bool touchesRequestTick = true; // like the transport: every request moves it
    uint32_t tickOnRequest = 0;     // the tick a request sets
    int statementLines = 0;
    std::function<void()> duringFetch; // runs inside LoadSubAccounts

    void maybeFail()
    {
        // The tick moves before the failure check, so a request that then throws has still moved
        // it.
        if (touchesRequestTick && Settings)
            Settings->LastRequestTick = tickOnRequest;
        if (failNext) {
            // Cleared before throwing, so only one call fails and the next succeeds.
            failNext = false;
            throw EResponseError(failText);
        }
    }

    void LoadSubAccounts(TAccount &card) override
    {
        calls << QStringLiteral("LoadSubAccounts");
        // Runs before maybeFail, so a hook that sets failNext makes this same fetch throw, even
        // right after an update that succeeded.
        if (duringFetch)
            duringFetch();
        maybeFail();
        // Nothing here clears the card's existing sub-accounts, and a throw above returns before
        // any is added.
        for (const FakeSub &f : subs) {
            auto *s = card.SubAccounts.Emplace(card.Settings, card.User);
            s->Currency = CurrencyList->FindByCode(QLatin1String(f.code));
            s->ChaoHui = QLatin1String(f.chaoHui);
            s->UseBalance = f.usable;
            s->Balance = f.total;
            s->SaveType = f.saveType;
            // Card 6222020200012345678 with {"14", "1"} gives AccountNo "6222020200012345678-141"
            // and AccSign "141".
            s->AccountNo = card.AccountNo + QLatin1Char('-') + QLatin1String(f.code) + QLatin1String(f.chaoHui);
            s->AccSign = QLatin1String(f.code) + QLatin1String(f.chaoHui);
            s->BranchId = card.BranchId;
        }
    }
    void UpdateSubAccounts(TAccount &) override
    {
        calls << QStringLiteral("UpdateSubAccounts");
        maybeFail();
    }
    void LoadBalance(TAccount &a) override
    {
        calls << QStringLiteral("LoadBalance");
        maybeFail();
        // Fixed values, so every account shows 100 and 0 after a successful call.
        a.Balance = 100;
        a.UseBalance = 0;
    }
    void LoadStatement(TInCom &q) override
    {
        calls << QStringLiteral("LoadStatement");
        maybeFail();
        for (int i = 0; i < statementLines; ++i) {
            auto *l = q.Details.Emplace();
            // Empty code when the statement has no account or the account has no currency.
            l->CurrencyCode = q.Account && q.Account->Currency ? q.Account->Currency->Code : QString();
            l->ChangeDate = q.BeginDate + (i % 28);
            l->ChangeAmount = Fixed4::fromInt(i % 2 ? -(i + 1) : i + 1);
            l->Balance = Fixed4::fromInt(10000 + i);
            l->Memo = QStringLiteral("外汇买卖");
        }
    }
    void KeepAliveOrders(TAccount &) override
    {
        calls << QStringLiteral("KeepAliveOrders");
        // Fails like maybeFail but leaves LastRequestTick alone, so a keep-alive never counts as a
        // request here.
        if (failNext) {
            failNext = false;
            throw EResponseError(failText);
        }
    }
    // Only recorded; this call can neither fail nor move the tick.
    void KeepAliveSubAccounts(TAccount &) override { calls << QStringLiteral("KeepAliveSubAccounts"); }
    bool IsPageUnavailable() const override { return pageUnavailable; }
    bool Busy() const override { return busy; }
};
