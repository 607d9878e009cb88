/*
 * Picks which of a user's accounts can be chosen, and makes one of them the current account. Apply
 * finds or builds a branch controller that serves the account's branch. It then updates the shared
 * current account, the settings' branch code, the controller and the endpoints, and points each
 * shared request record at the account.
 */
#include "AccountChoice.h"

#include "model/ForexErrors.h"
#include "model/SharedInstances.h"
#include "model/TAccount.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"
#include "model/TBranchBankController.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/branches/BranchDirectory.h"

namespace AccountChoice {

std::vector<TAccount *> Offered(const TUser &user)
{
    std::vector<TAccount *> out;
    // Keeps accounts whose type is one of three codes, in the user's order; the pointers stay
    // owned by user.Accounts.
    for (const auto &a : user.Accounts)
        if (a->AccountType == QLatin1String("16") || a->AccountType == QLatin1String("91")
            || a->AccountType == QLatin1String("12"))
            out.push_back(a.get());
    return out;
}

QString RegionName(const QString &branchId)
{
    return BranchDirectory::ProvinceName(branchId);
}

Result Apply(TAccount *account)
{
    // A null account returns NoBranch before any shared state changes.
    if (!account)
        return Result::NoBranch;
    std::shared_ptr<TBranchBankController> controller = CurrentBranchController();
    // The current controller is reused when it serves the branch. Otherwise one is built, and a
    // branch with no controller returns NoBranch with nothing changed.
    if (!controller || !BranchDirectory::Serves(*controller, account->BranchId)) {
        try {
            controller = BranchDirectory::CreateForBranch(account->BranchId);
        } catch (const ENoBranchError &) {
            return Result::NoBranch;
        }
    }
    CurrentAccount = account;
    Settings->BranchCode = account->BranchId;
    SetBranchController(controller);
    Settings->TakeBranchEndpoints();
    // Null shared records are skipped; every other one is made to belong to the chosen account.
    for (TBargainingBase *record : std::initializer_list<TBargainingBase *>{
             BargainingHistory, BargainingToday, Bargaining, Delegate, DelegateOpponent, DelegateCancel})
        if (record)
            record->Owner = account;
    return Result::Applied;
}

} // namespace AccountChoice
