#pragma once
// The order-to-instant popup of the deal list: the cash/remittance choice
// ("钞" checked at start, "汇") and a trade-password field that is present
// but hidden, holding the session's trade password. Results: 1 确定,
// 2 取消 or closing the window.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TJsTransPopupFm : public QDialog
{
    Q_OBJECT
public:
    explicit TJsTransPopupFm(const QString &caption, QWidget *parent = nullptr);

    QLabel *TitleBand = nullptr;
    QRadioButton *RadCash = nullptr;
    QRadioButton *RadBill = nullptr;
    QLineEdit *edPwd = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
};

struct ConvertAnswer {
    int result = 2;
    QString password;
    QString billFlag; // "0" 钞, "1" 汇
};

// Shows the popup. The returned password becomes the session's trade
// password when the customer keeps it (SaveDealPwd); `setSessionPassword`
// then hands the session's one to every trade page.
ConvertAnswer AskConvert(const QString &caption, const std::function<void(const QString &)> &setSessionPassword,
                         QWidget *parent = nullptr);
