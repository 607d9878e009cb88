/*
 * Builds the shared layout of the trade confirmation dialogs and the small subclasses that fill it
 * from one order record each. TTradeDlg stacks a title band, a body and a button band. SetLines
 * keeps one caption/value label pair per caption, so lines can be refreshed in place. The Confirm*
 * functions run a dialog modally on the stack and map its outcome to 1 or 2.
 */
#include "TradeDialogs.h"

#include "trading/core/TTransAction.h"
#include "trading/core/TradeTexts.h"

#include "model/SharedInstances.h"
#include "model/TBargaining.h"
#include "model/TBargainingHistory.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TTradeDlg::TTradeDlg(const QString &caption, const QString &title, bool boldTitle, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    // Zero margins and spacing let the three bands sit edge to edge. The body gets stretch 1, so
    // it takes any extra height.
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    TitleBand = new QLabel(title, this);
    TitleBand->setObjectName(QStringLiteral("TitleBand"));
    TitleBand->setFixedHeight(28);
    TitleBand->setContentsMargins(10, 0, 10, 0);
    TitleBand->setAutoFillBackground(true);
    QPalette band = TitleBand->palette();
    band.setColor(QPalette::Window, ParseColor(QString::fromLatin1(kTitleBandColor)));
    band.setColor(QPalette::WindowText, Qt::white);
    TitleBand->setPalette(band);
    if (boldTitle) {
        QFont f = TitleBand->font();
        f.setBold(true);
        TitleBand->setFont(f);
    }
    col->addWidget(TitleBand);

    Body = new QWidget(this);
    Body->setObjectName(QStringLiteral("Body"));
    Body->setAutoFillBackground(true);
    QPalette body = Body->palette();
    body.setColor(QPalette::Window, ParseColor(QString::fromLatin1(kDialogBodyColor)));
    Body->setPalette(body);
    m_bodyLayout = new QVBoxLayout(Body);
    m_bodyLayout->setContentsMargins(20, 12, 20, 12);
    // The grid is the first item of the body's vertical layout, so rows added through BodyLayout()
    // always appear below the value lines.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    m_bodyLayout->addLayout(m_grid);
    col->addWidget(Body, 1);

    ButtonBand = new QWidget(this);
    ButtonBand->setObjectName(QStringLiteral("ButtonBand"));
    auto *buttons = new QHBoxLayout(ButtonBand);
    buttons->setContentsMargins(10, 8, 10, 8);
    BtnOk = new QPushButton(QStringLiteral("确 定"), ButtonBand);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // OK is the default button and Cancel is not auto-default, so Enter always means 确 定.
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取 消"), ButtonBand);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);
    col->addWidget(ButtonBand);

    // accept and reject are virtual, so overrides in subclasses such as TInstantConfirmDlg receive
    // these clicks.
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

void TTradeDlg::SetLines(const QList<ConfirmLine> &lines)
{
    for (const ConfirmLine &l : lines) {
        // A caption already present reuses its labels. New captions go to the next free grid row,
        // so rows keep the order in which their captions first appeared. A caption repeated within
        // one call updates a single row, and its last value wins.
        QLabel *value = m_values.value(l.caption);
        if (!value) {
            const int row = m_grid->rowCount();
            auto *caption = new QLabel(l.caption + QStringLiteral("："), Body);
            caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value = new QLabel(Body);
            value->setTextFormat(Qt::PlainText); // values come from the bank and the lists
            value->setObjectName(QStringLiteral("value_") + l.caption);
            m_grid->addWidget(caption, row, 0);
            m_grid->addWidget(value, row, 1);
            m_captions.insert(l.caption, caption);
            m_values.insert(l.caption, value);
        }
        value->setText(l.value);
        value->setVisible(l.visible);
        // The caption follows its value's visibility, so a hidden line leaves no orphan caption.
        m_captions.value(l.caption)->setVisible(l.visible);
    }
}

QString TTradeDlg::LineValue(const QString &caption) const
{
    const QLabel *l = m_values.value(caption);
    // Unknown captions give an empty string, the same as a line whose value is empty.
    return l ? l->text() : QString();
}

bool TTradeDlg::LineVisible(const QString &caption) const
{
    const QLabel *l = m_values.value(caption);
    // isHidden reflects setVisible(false) even before the dialog is shown, whereas isVisible would
    // be false for every line until then.
    return l && !l->isHidden();
}

void TTradeDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sizes the dialog to the lines set so far, then centres it on the available area. For
    // example, 400x300 on a 1920x1040 area at (0,0) moves it to (760,370).
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

TDeleConfirmDlg::TDeleConfirmDlg(const TDelegate &order, bool fullAmountBranch, QWidget *parent)
    : TTradeDlg(QStringLiteral("挂单确认"), QStringLiteral("挂单确认"), true, parent)
{
    setObjectName(QStringLiteral("TDeleConfirmDlg"));
    SetLines(OrderConfirmLines(order, fullAmountBranch));
}

TAddDeleConfirmDlg::TAddDeleConfirmDlg(const TDelegateOpponent &order, QWidget *parent)
    : TTradeDlg(QStringLiteral("确认"), QStringLiteral("追加挂单确认"), true, parent)
{
    setObjectName(QStringLiteral("TAddDeleConfirmDlg"));
    // The second argument of AppendConfirmLines separates this demand version from the fixed-term
    // dialog below, which passes true.
    SetLines(AppendConfirmLines(order, false));
}

TAddDeleDQConfirmDlg::TAddDeleDQConfirmDlg(const TDelegateOpponent &order, QWidget *parent)
    : TTradeDlg(QStringLiteral("确认"), QStringLiteral("追加挂单确认"), true, parent)
{
    setObjectName(QStringLiteral("TAddDeleDQConfirmDlg"));
    SetLines(AppendConfirmLines(order, true));
}

TDeleCancelConfirmDlg::TDeleCancelConfirmDlg(const TDelegateCancel &cancel, const TBargainingHistory *list,
                                             QWidget *parent)
    : TTradeDlg(QStringLiteral("撤单确认"), QStringLiteral("撤单确认"), true, parent)
{
    setObjectName(QStringLiteral("TDeleCancelConfirmDlg"));
    SetLines(CancelConfirmLines(cancel, list));
}

namespace {

int resultOf(QDialog &dlg)
{
    // Accepted gives 1; any other exec() result, including closing the window, gives 2.
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace

int ConfirmOrder(const TDelegate &order, QWidget *parent)
{
    TDeleConfirmDlg dlg(order, TradeEnvironment::FromShared().fullAmountBranch, parent);
    return resultOf(dlg);
}

int ConfirmAppend(const TDelegateOpponent &order, QWidget *parent)
{
    TAddDeleConfirmDlg dlg(order, parent);
    return resultOf(dlg);
}

int ConfirmAppendFixed(const TDelegateOpponent &order, QWidget *parent)
{
    TAddDeleDQConfirmDlg dlg(order, parent);
    return resultOf(dlg);
}

int ConfirmCancel(const TDelegateCancel &cancel, int listKind, QWidget *parent)
{
    // Any listKind other than 1 selects the history list.
    const TBargainingHistory *list = listKind == 1 ? static_cast<const TBargainingHistory *>(BargainingToday)
                                                   : BargainingHistory;
    TDeleCancelConfirmDlg dlg(cancel, list, parent);
    return resultOf(dlg);
}
