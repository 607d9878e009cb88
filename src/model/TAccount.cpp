/*
 * Ties the single trade records to accounts. The first account constructed while a record pointer
 * is null becomes that record's Owner, and only that owner's destructor frees the record, so later
 * accounts reuse whatever records already exist. The destructor also clears CurrentAccount when it
 * points to the account being destroyed.
 */
#include "TAccount.h"

#include "SharedInstances.h"
#include "TBargaining.h"
#include "TBargainingHistory.h"
#include "TUser.h"

namespace {
template <typename T>
void createIfMissing(T *&global, TSettings *settings, TAccount *owner)
{
    if (!global)
        global = new T(settings, owner);
}

template <typename T>
void destroyIfOwned(T *&global, const TAccount *owner)
{
    if (global && global->Owner == owner) {
        delete global;
        global = nullptr;
    }
}
} // namespace

TAccount::TAccount(TSettings *settings, TUser *user) : TForexBase(settings), User(user)
{
    createIfMissing(BargainingHistory, settings, this);
    createIfMissing(BargainingToday, settings, this);
    createIfMissing(Bargaining, settings, this);
    createIfMissing(Delegate, settings, this);
    createIfMissing(DelegateOpponent, settings, this);
    createIfMissing(DelegateCancel, settings, this);
}

TAccount::~TAccount()
{
    destroyIfOwned(BargainingHistory, this);
    destroyIfOwned(BargainingToday, this);
    destroyIfOwned(Bargaining, this);
    destroyIfOwned(Delegate, this);
    destroyIfOwned(DelegateOpponent, this);
    destroyIfOwned(DelegateCancel, this);
    if (CurrentAccount == this)
        CurrentAccount = nullptr;
}

QString TAccount::ProvinceCode() const
{
    // Example: BranchId "12345678" gives "123000000"; a BranchId shorter than three characters is
    // used whole.
    return BranchId.left(3) + QStringLiteral("000000");
}
