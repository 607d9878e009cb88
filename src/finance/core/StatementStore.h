#pragma once
// Keeping a downloaded sub-account statement in the local database: only a
// complete statement replaces the stored downloaded movements of its
// sub-account and range, in one transaction; anything else leaves the
// stored rows as they were and says why.

#include <QDate>
#include <QString>

class TAccount;
class TInCom;
class TMyDB;

namespace StatementStore {

struct Result {
    bool ok = false;
    int stored = 0;
    QString error; // ready to show when !ok
};

// Stores `statement` (the sub-account's lines for start … end) for the user
// and card account.
Result Store(TMyDB &db, const QString &userId, const QString &accountId, const TAccount &sub, const QDate &start,
             const QDate &end, const TInCom &statement);

// How the sub-account chooser names a sub-account: the currency's name, the
// deposit kind and "钞" or "汇" ("美元 活期储蓄 钞").
QString SubAccountText(const TAccount &sub);

} // namespace StatementStore
