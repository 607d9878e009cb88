#pragma once
// The profit window: "盈亏分析" (profit and loss per currency with totals in
// a conversion currency), "持仓分析" (the converted end holdings as a pie)
// and "子账户明细" (downloading sub-account statements into the local
// database and the stored movements).

#include "shell/windows/TMainPage.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPieSeries;
class QPushButton;
class QTabWidget;
class QTableView;
class BankButtonGuard;
class MovementModel;
class ProfitModel;
class TAccount;

class TProfitFm : public QWidget, public TMainPage
{
    Q_OBJECT
public:
    explicit TProfitFm(QWidget *parent = nullptr);

    QString PageClassName() const override { return QStringLiteral("TProfitFm"); }
    // Tab 0 or 1; other values are ignored. A new login or account since
    // the last reset resets the window first.
    void ActivatePage(int type) override;
    void FocusFirstControl(int type) override;
    // The reset for a new login or account: the conversion currencies
    // refilled, the tables and the pie cleared, the sub-account tab reset.
    void ResetPage() override;
    void ApplyColors();

    // "刷 新": false when refused (dates, no conversion currency).
    bool RefreshProfit();
    // "下载子账户明细" of tab 2: false when nothing was stored.
    bool DownloadSubAccountDetails();
    void LoadSubAccountDetails();
    void ResetSubAccountTab();
    // "更新子账户信息".
    void RefreshSubAccounts();
    // "导出": the profit per currency as CSV; false when nothing was written.
    bool ExportCsv();
    // The file the CSV goes to; empty cancels. Tests replace it.
    static inline std::function<QString(QWidget *parent)> ChooseCsvFile;

    // The sub-account chosen on tab 2 (nullptr when none).
    TAccount *ChosenSubAccount() const;
    int SliceCount() const;
    QStringList SliceLabels() const;

    QTabWidget *Tabs = nullptr;
    QWidget *PnlTools = nullptr;
    QDateEdit *edtBegin = nullptr, *edtend = nullptr;
    QComboBox *CbCurrType = nullptr;
    QPushButton *BtnRefresh = nullptr, *BtnPrint = nullptr, *BtnExport = nullptr, *btnDownTrans = nullptr;
    QTableView *dxTreeList1 = nullptr;
    ProfitModel *Profit = nullptr;
    QLabel *LabNote = nullptr;
    QChartView *Chart = nullptr;
    QPieSeries *Pie = nullptr;
    QLabel *LabPieNote = nullptr;
    QDateEdit *EdtBeginDate = nullptr, *EdtEndDate = nullptr;
    QComboBox *cbOrder = nullptr;
    QPushButton *btnQuery = nullptr, *RzBitBtn2 = nullptr, *btnRefreshAcct = nullptr;
    QTableView *dxTreeList = nullptr;
    MovementModel *Movements = nullptr;

private:
    void tabChanged(int index);
    void clearResults();
    QString accountNo() const;
    QString accountKey() const;

    BankButtonGuard *m_guard;
    bool m_busy = false;
    QString m_resetFor; // the user and account the window was reset for
};
