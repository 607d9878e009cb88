/*
 * Builds, in the constructor, the state every main-window test starts from, and undoes it in the
 * destructor roughly in reverse. The state is two temporary folders, a program folder holding a
 * copy of model.ini, a SharedInstances scope with six currencies, a user whose single card is
 * CurrentAccount, and the fake bank as the session bank. A message observer writes each box into
 * boxes as "caption: text", so tests assert on messages without any dialog appearing. Tests reach
 * the card through card() and add bank quotes with quote().
 */
#pragma once
// The shared setting of the main-window tests: the shared instances with a
// currency table, a private program folder with model.ini, a logged-in user
// with one card account chosen, and a fake session bank installed.

#include "FakeSessionBank.h"
#include "QtPrinters.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TCurrencyList.h"
#include "model/TMarketList.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TestWorld : public ::testing::Test
{
protected:
    TestWorld()
    {
        qputenv("OSTREL_TEMP_DIR", m_temp.path().toUtf8());
        setProgramDir(m_dir.path());
        // The destructor sets -1 again, and a test can set 1 in between.
        setRunFromCDOverride(0);
        QFile::copy(QStringLiteral(OSTREL_DATA_DIR "/model.ini"), m_dir.filePath(QStringLiteral("model.ini")));
        // Created only after the program folder is set and model.ini copied; the destructor resets
        // it after clearing the account and login name.
        m_shared = std::make_unique<SharedInstances::Scope>();
        const QStringList lines{
            QStringLiteral("01=人民币|CNY|RENMINBI||0"), QStringLiteral("12=英镑|GBP|POUND STERLING||1"),
            QStringLiteral("13=港币|HKD|HONGKONG DOLLAR||1"), QStringLiteral("14=美元|USD|US DOLLAR||1"),
            QStringLiteral("27=日元|JPY|JAPANESE YEN||1"), QStringLiteral("38=欧元|EUR|EURO||1")};
        // The same lines go into Settings and CurrencyList, so FindByCode("14") finds the USD
        // entry.
        Settings->CurrencyDic = lines;
        CurrencyList->Build(lines);
        CurrentUser = std::make_unique<TUser>(Settings);
        CurrentUser->UserId = QStringLiteral("U1001");
        CurrentUser->UserName = QStringLiteral("张伟");
        auto *card = CurrentUser->Accounts.Emplace(Settings, CurrentUser.get());
        card->AccountNo = QStringLiteral("6222020200012345678");
        card->AccountType = QStringLiteral("12");
        card->BranchId = QStringLiteral("110000000");
        CurrentAccount = card;
        LoginName = QStringLiteral("zhangwei");
        SessionBank::Install(&bank);
        // Tests compare whole "caption: text" strings or filter on the text alone.
        m_observer = Msg::addObserver([this](const Msg::Request &r) { boxes << r.caption + QStringLiteral(": ") + r.text; });
    }
    ~TestWorld() override
    {
        Msg::removeObserver(m_observer);
        SessionBank::Install(nullptr);
        CurrentAccount = nullptr;
        LoginName.clear();
        m_shared.reset();
        setRunFromCDOverride(-1);
    }

    // Dereferences CurrentAccount, so it must not be called after the destructor has cleared it.
    TAccount &card() { return *CurrentAccount; }
    QString programDir() const { return m_dir.path() + QLatin1Char('/'); }

    // A bank quote A/B with its base buying and selling price.
    void quote(const char *a, const char *b, double buy, double sell)
    {
        // Each call adds a quote; nothing replaces an existing one for the same pair.
        auto *m = BankMarketList->Emplace();
        m->Currency1 = CurrencyList->FindByCode(QLatin1String(a));
        m->Currency2 = CurrencyList->FindByCode(QLatin1String(b));
        m->BuyPrice0 = buy;
        m->SellPrice0 = sell;
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the bank is still alive when it is uninstalled.
    FakeSessionBank bank;
    QStringList boxes;

private:
    // Removed with the fixture, so every file a test wrote goes too.
    QTemporaryDir m_dir;
    QTemporaryDir m_temp;
    std::unique_ptr<SharedInstances::Scope> m_shared;
    int m_observer = 0;
};
