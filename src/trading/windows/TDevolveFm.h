#pragma once
// The deal query page "交易明细": today's or a period's deals and orders,
// narrowed to a status, a currency pair or a contract number, printed or
// exported to CSV.

#include "shell/windows/TMainPage.h"
#include "trading/core/DealList.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class BankButtonGuard;
class TFrmTransDetail;
class TMHDropDownList;

class TDevolveFm : public QWidget, public TMainPage
{
    Q_OBJECT
public:
    explicit TDevolveFm(QWidget *parent = nullptr);

    struct Hooks {
        // The title was clicked: show the overview page.
        std::function<void()> showOverview;
        // Where "导 出" writes (tests answer it; empty: nothing written).
        std::function<QString(QWidget *parent)> askExportPath;
    };
    Hooks hooks;

    QString PageClassName() const override { return QStringLiteral("TDevolveFm"); }
    void FocusFirstControl(int type) override;
    void ResetPage() override { ResetQuery(); }
    void HandleNotification(int message, int flag) override;

    // Columns, 当天全部, currency boxes refilled with nothing chosen, status
    // 全部, contract number emptied; the dates are kept.
    void ResetQuery();
    // "查 询".
    void Query();
    // "打 印": the grid's report in the print window.
    void Print();
    // "导 出": the shown grid as CSV at `path`; false with a message.
    bool ExportTo(const QString &path);
    // The page's choice as a query.
    DealQuery CurrentQuery() const;

    QLabel *LabTitle = nullptr;
    QRadioButton *RBToday = nullptr;
    QRadioButton *RBHistory = nullptr;
    QDateEdit *edBegin = nullptr;
    QDateEdit *edEnd = nullptr;
    QComboBox *CbStat = nullptr;
    TMHDropDownList *CbInCurr = nullptr;
    TMHDropDownList *CbOutCurr = nullptr;
    QLineEdit *edDeleNo = nullptr;
    QComboBox *cbDeleNoFlag = nullptr;
    QPushButton *BtnQuery = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnExport = nullptr;
    TFrmTransDetail *Grid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateDates();
    void onContractEdited();
    bool shenzhen() const;

    BankButtonGuard *m_guard;
    bool m_querying = false;
    double m_begin = 0, m_end = 0; // the period last queried
};
