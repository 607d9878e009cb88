/*
 * Thin wrappers that send the login steps through TGetData with the shared settings. FetchPicture
 * turns an EForexError into false, while Login and LoadAccounts let their exceptions reach the
 * caller.
 */
#include "LoginBank.h"

#include "model/ForexErrors.h"
#include "model/TSettings.h"
#include "model/TUser.h"
#include "bank/core/TGetData.h"

namespace LoginBank {

bool FetchPicture(const QString &url, const QString &file)
{
    try {
        TGetData::FetchToFile(url, file);
        return true;
    } catch (const EForexError &) {
        return false;
    }
}

std::unique_ptr<TUser> Login(const QString &loginNo, const QString &password, const QString &verCode,
                             const QString &digest)
{
    return TGetData::Login(loginNo, password, verCode, digest, *Settings);
}

void LoadAccounts(TUser &user)
{
    TGetData::LoadAccounts(user);
}

} // namespace LoginBank
