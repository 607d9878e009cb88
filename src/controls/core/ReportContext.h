#pragma once
// What a printed report says beside its rows, as its caller knows it: the
// card account the rows belong to and the period they were queried for.

#include <QDate>
#include <QString>

struct ReportContext {
    // The account number (printed masked); empty: the current account's.
    QString accountNo;
    // The query period; invalid dates: the rows have none (the report then
    // names the day it was printed).
    QDate begin;
    QDate end;
};
