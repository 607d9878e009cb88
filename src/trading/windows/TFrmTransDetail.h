#pragma once
// The deal grid of the overview page (tag 1: today's list) and of the deal
// query page (tag 0: the history list): the banded header, the branch's
// columns, sorting (not on the amounts and rates), the row actions 撤单,
// 追加挂单 and 转实时交易 on open orders, and the pair hand-off on a right
// click.
//
// A row action runs after the click has been handled, as one trade flow:
// it reads the record by its contract number when it starts and again
// after each dialog, so a reload of the list meanwhile never leaves it
// acting on a freed or stale record.

#include "trading/core/DealList.h"

#include <QTableView>

#include <functional>

class BandedHeaderView;
class TBargainingHistory;

class TFrmTransDetail : public QTableView
{
    Q_OBJECT
public:
    explicit TFrmTransDetail(int tag = 1, QWidget *parent = nullptr);

    struct Hooks {
        // Notifications to the main window (MsgDealsChanged …, flag).
        std::function<void(int message, int flag)> notifyMain;
        // The session's trade password to every trade page.
        std::function<void(const QString &)> setSessionPassword;
        // Right click: the row's pair (bought, sold codes) and its
        // cash/remittance flag to the trade pages, the pair menu at `pos`.
        std::function<void(const QString &bought, const QString &sold, const QString &billFlag, const QPoint &pos)>
            pairMenu;
    };
    Hooks hooks;

    // 1: today's list, 0: the history list.
    int Tag() const { return m_tag; }
    void SetTag(int tag);
    // The record list the grid shows (by the tag).
    TBargainingHistory *SourceQuery() const;

    // Colours and the branch's column rules; empties the grid.
    void PrepareColumns();
    // Refills the grid from its source list; the first row gets the focus.
    void ShowDetails();
    // Swaps a freshly fetched list in for the source list and shows it.
    void ReplaceDetails(TBargainDetailList &fresh);
    void SetTransNoShown(bool shown);
    bool TransNoShown() const { return m_transNoShown; }
    // The columns shown, in order (print and export).
    QList<int> ShownColumns() const;
    QByteArray ToCsv() const;

    // The actions (the click runs these, queued).
    void RunCancel(const QString &contractNo);
    void RunConvert(const QString &contractNo);
    void RunAppend(const QString &contractNo);
    // Whether the appended-order action can run (its request exists).
    static bool AppendAvailable();

    DealTableModel *Model = nullptr;
    BandedHeaderView *Header = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyVisibility();
    void onHeaderClicked(int section);
    void markCancelled(const QString &contractNo);
    bool runCancelSend(const QString &contractNo, bool *unknown);
    void notify(int message, int flag);
    void refreshAfterCheck();
    bool linkActive(const QModelIndex &index) const;

    int m_tag = 1;
    bool m_transNoShown = false;
    Qt::SortOrder m_nextOrder = Qt::AscendingOrder;
    int m_lastSorted = -1;
};
