#pragma once
// The success dialog of a trade action: the title line, the contract
// number and, for an instant deal, the amounts sold and bought and the
// rate. Modal; it stays until "关 闭" closes it. The executor shows it only
// after the deal is filed, the balances applied and the windows told.

#include "trading/core/TTransAction.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

class TDealSuccessFm : public QDialog
{
    Q_OBJECT
public:
    explicit TDealSuccessFm(const DealSuccess &success, QWidget *parent = nullptr);

    QLabel *lbTitle = nullptr;
    QLabel *lbTransNo = nullptr;
    QLabel *lbOutAmount = nullptr;
    QLabel *lbInAmount = nullptr;
    QLabel *lbRate = nullptr;
    QPushButton *BtnClose = nullptr;

    // Shows the dialog for one deal and waits until it is closed.
    static void ShowDealSuccess(const DealSuccess &success, QWidget *parent = nullptr);
};

// The executor's presenter: the success dialog over `parent`.
class TDealSuccessPresenter : public TradePresenter
{
public:
    explicit TDealSuccessPresenter(QWidget *parent = nullptr) : m_parent(parent) {}
    void ShowDealSuccess(const DealSuccess &success) override { TDealSuccessFm::ShowDealSuccess(success, m_parent); }

private:
    QPointer<QWidget> m_parent;
};
