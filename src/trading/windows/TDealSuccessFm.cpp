/*
 * Builds the modal success dialog for one deal from a DealSuccess: plain-text label rows on a
 * fixed grid and a centred close button, with the dialog shortened when the deal carries no
 * amounts. ShowDealSuccess makes the dialog on the stack and blocks in exec until the button
 * closes it with result 1.
 */
#include "TDealSuccessFm.h"

#include "platform/core/MessageBoxes.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Row n has its top at kFirstTop + n * kStep; each label is kWidth minus both margins, 300 - 48 =
// 252 px wide.
constexpr int kLeft = 24;
constexpr int kFirstTop = 16;
constexpr int kStep = 24;
constexpr int kWidth = 300;
} // namespace

TDealSuccessFm::TDealSuccessFm(const DealSuccess &s, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDealSuccessFm"));
    setWindowTitle(Msg::applicationTitle());
    setModal(true);
    auto label = [this](const char *name, const QString &text, int row) {
        auto *l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText); // the contract number is the bank's text
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(kLeft, kFirstTop + row * kStep, kWidth - 2 * kLeft, 20);
        return l;
    };
    lbTitle = label("lbTitle", s.TitleLine(), 0);
    QFont f = lbTitle->font();
    f.setBold(true);
    lbTitle->setFont(f);
    lbTransNo = label("lbTransNo", s.ContractLine(), 1);
    lbOutAmount = label("lbOutAmount", s.SoldLine(), 2);
    lbInAmount = label("lbInAmount", s.BoughtLine(), 3);
    lbRate = label("lbRate", s.RateLine(), 4);
    BtnClose = new QPushButton(QStringLiteral("关 闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setDefault(true);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(1); });
    // With all five rows shown, the button top is 16 + 5 * 24 + 8 = 144, so the dialog is 144 + 25
    // + 24 = 193 px high.
    int buttonTop = kFirstTop + 5 * kStep + 8;
    if (!s.withAmounts) {
        lbOutAmount->hide();
        lbInAmount->hide();
        lbRate->hide();
        // Only rows 0 and 1 remain; row 1 spans tops 40 to 59, so the button moves up to 59 + 1 +
        // 8 = 68 and the dialog becomes 117 px high.
        buttonTop = lbTransNo->geometry().bottom() + 1 + 8;
    }
    BtnClose->setGeometry((kWidth - 75) / 2, buttonTop, 75, 25);
    setFixedSize(kWidth, buttonTop + 25 + 24);
}

void TDealSuccessFm::ShowDealSuccess(const DealSuccess &success, QWidget *parent)
{
    TDealSuccessFm dlg(success, parent);
    dlg.exec();
}
