#pragma once
// Shared by the finance suites: a database in a temporary folder, movement
// and statement builders, readable QStrings and dates in failure messages.

#include "finance/core/TMyDB.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}

// A fresh database file in a folder of its own.
class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest()
    {
        path = dir.filePath(QStringLiteral("Forex.db"));
        db.Open(path);
    }

    // Runs raw SQL on the database's own connection (triggers, pragmas).
    bool raw(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(db.ConnectionName()));
        return q.exec(sql);
    }

    // The file's bytes, with its journal.
    QByteArray fileBytes() const
    {
        QByteArray all;
        for (const QString &p : {path, path + QStringLiteral("-journal")}) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

    static TBMovement movement(const QString &user, const QString &account, const QString &curr, const QString &sign,
                               const QDate &date, int amount, int balance, int lineNo = 0)
    {
        TBMovement m;
        m.UserID = user;
        m.AccountID = account;
        m.CurrType = curr;
        m.Term = QStringLiteral("活期储蓄");
        m.AccSign = sign;
        m.BargainingDate = date;
        m.LineNo = lineNo;
        m.Amount = Fixed4::fromInt(amount);
        m.Balance = Fixed4::fromInt(balance);
        m.Subject = amount < 0 ? QStringLiteral("支出") : QStringLiteral("收入");
        return m;
    }

    QTemporaryDir dir;
    QString path;
    TMyDB db;
};
