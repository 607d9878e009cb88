/*
 * Checks the keys of a page's defined controls and turns the accepted values into query pairs.
 * CollectDefinedParams walks the values in list order and asks IsAllowedDefinedKey about each key.
 * That function tests the character pattern first, then looks the upper-cased key up in
 * ReservedParameterNames. Accepted pairs are appended through BankQuery::AppendPair; refused ones
 * are reported to the caller and logged.
 */
#include "DefinedParams.h"

#include "bank/core/BankQuery.h"
#include "bank/core/DiagnosticLog.h"
#include "platform/core/Formats.h"

#include <QRegularExpression>
#include <QSet>

const QStringList &ReservedParameterNames()
{
    // Every name the request builders send, and the two of the address.
    static const QStringList names = {
        QStringLiteral("PT_STYLE"),      QStringLiteral("TXCODE"),        QStringLiteral("ACC_NO"),
        QStringLiteral("ACC_SIGN"),      QStringLiteral("A_STR"),         QStringLiteral("BILL_FLAG"),
        QStringLiteral("BRANCHID"),      QStringLiteral("BUY_CUR_TYPE"),  QStringLiteral("CHANGED_AMOUNT"),
        QStringLiteral("CONTRACT_NO"),   QStringLiteral("CONTRACT_NO1"),  QStringLiteral("COOKIES"),
        QStringLiteral("CURRENT_PAGE"),  QStringLiteral("ENDDATE"),       QStringLiteral("END_DATE"),
        QStringLiteral("FLAG_CARD"),     QStringLiteral("IS_UPDATE"),     QStringLiteral("LOGPASS"),
        QStringLiteral("NETBANKNO"),     QStringLiteral("PAGE"),          QStringLiteral("PDT_CODE"),
        QStringLiteral("PROID"),         QStringLiteral("PT_CONFIRM_PWD"), QStringLiteral("PT_SIGN_STR"),
        QStringLiteral("QUOTEPRICE"),    QStringLiteral("ROW_NO"),        QStringLiteral("SELL_CUR_TYPE"),
        QStringLiteral("SHUTRATE"),      QStringLiteral("SKEY"),          QStringLiteral("STARTDATE"),
        QStringLiteral("START_DATE"),    QStringLiteral("STR_USERID"),    QStringLiteral("SUB_ACC"),
        QStringLiteral("TRANS_DIR"),     QStringLiteral("TRANS_FLAG"),    QStringLiteral("TRANS_PASSWD"),
        QStringLiteral("UPDATE_DETAIL"), QStringLiteral("USERID"),        QStringLiteral("VLAIDDAY"),
        QStringLiteral("VOD_PWD_MAP_GIGEST"),
    };
    return names;
}

bool IsAllowedDefinedKey(const QString &key, QString *reason)
{
    // The pattern needs at least one character, so an empty key is refused here with the character
    // message.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!allowed.match(key).hasMatch())
        return refuse(QStringLiteral("only ASCII letters, digits and \"_\" are allowed"));
    // Upper-casing makes the check case-insensitive, so "txcode" is refused like "TXCODE". The
    // pattern test runs first, so a key with both faults gets the character reason.
    if (ReservedParameterNames().contains(key.toUpper()))
        return refuse(QStringLiteral("the client's requests use this name"));
    return true;
}

QString CollectDefinedParams(const QList<DefinedValue> &values, QStringList *refused)
{
    QString pairs;
    // Groups that have already added their pair. A group is marked only once its pair is added, so
    // an unchecked or refused item leaves the group open for a later item.
    QSet<int> groupsDone;
    for (const DefinedValue &v : values) {
        const QString key = v.xmlKey.trimmed();
        if (key.isEmpty() || v.kind == QLatin1String("label"))
            continue;
        const bool radio = v.kind == QLatin1String("radio");
        // Example: two checked items of radio group 3 with keys A and B give only "&A=…"; the
        // second item is skipped here.
        if (radio && (groupsDone.contains(v.group)))
            continue;
        if (radio && !v.hasValue)
            continue;
        QString reason;
        if (!IsAllowedDefinedKey(key, &reason)) {
            const QString line = QStringLiteral("defined field key \"%1\" refused: %2").arg(key, reason);
            if (refused)
                refused->append(line);
            // The log entry is the current date and time, a line break, then the same text given
            // to `refused`.
            DiagnosticLog::Write(Formats::formatDateTime(Formats::now()) + QStringLiteral("\r\n") + line);
            continue;
        }
        if (radio)
            groupsDone.insert(v.group);
        BankQuery::AppendPair(pairs, key, v.value);
    }
    return pairs;
}
