/*
 * Turns a downloaded statement into movement rows and hands them to
 * TMyDB::ReplaceDownloadedMovements, which swaps out the sub-account's stored downloaded rows for
 * the range. SubAccountText builds the chooser's label.
 */
#include "StatementStore.h"

#include "TMyDB.h"
#include "model/TAccount.h"
#include "model/TCurrency.h"
#include "model/TCurrencyList.h"
#include "model/TInCom.h"
#include "platform/core/Formats.h"

#include <vector>

namespace StatementStore {

Result Store(TMyDB &db, const QString &userId, const QString &accountId, const TAccount &sub, const QDate &start,
             const QDate &end, const TInCom &statement)
{
    Result r;
    if (statement.Incomplete) {
        r.error = QStringLiteral("明细没有下载完整，本机保存的明细没有改变。");
        return r;
    }
    if (!start.isValid() || !end.isValid() || start > end) {
        r.error = QStringLiteral("开始日期不能大于结束日期");
        return r;
    }
    TBSubAccountKey key;
    // Without a currency, the key's currency code is an empty text.
    key.CurrType = sub.Currency ? sub.Currency->Code : QString();
    key.Term = sub.SaveType;
    key.AccSign = sub.AccSign;

    std::vector<TBMovement> lines;
    lines.reserve(size_t(statement.Details.Count()));
    int lineNo = 0;
    for (const auto &l : statement.Details) {
        ++lineNo;
        TBMovement m;
        m.BargainingDate = Formats::dateOf(l->ChangeDate);
        // A line outside the range asked for could not be replaced by the
        // next download of that range; it is not kept.
        if (m.BargainingDate < start || m.BargainingDate > end)
            continue;
        m.LineNo = lineNo;
        // A zero amount counts as 收入.
        m.Subject = l->ChangeAmount.isNegative() ? QStringLiteral("支出") : QStringLiteral("收入");
        m.Amount = l->ChangeAmount;
        m.Balance = l->Balance;
        m.Remark = l->Memo;
        m.BargainCode = sub.AccountNo;
        lines.push_back(std::move(m));
    }
    if (!db.ReplaceDownloadedMovements(userId, accountId, key, start, end, lines)) {
        r.error = db.LastError();
        return r;
    }
    r.ok = true;
    // The number of kept lines, which may be smaller than the statement's.
    r.stored = int(lines.size());
    return r;
}

QString SubAccountText(const TAccount &sub)
{
    QString text = (sub.Currency ? sub.Currency->Name : TCurrencyList::UnknownName()) + QLatin1Char(' ') + sub.SaveType;
    // A ChaoHui other than "0" or "1" adds nothing.
    if (sub.ChaoHui == QLatin1String("0"))
        text += QStringLiteral(" 钞");
    else if (sub.ChaoHui == QLatin1String("1"))
        text += QStringLiteral(" 汇");
    return text;
}

} // namespace StatementStore
