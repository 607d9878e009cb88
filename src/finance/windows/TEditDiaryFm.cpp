/*
 * Builds and runs the modal diary dialog for one user's day, reading and writing the note through
 * TMyDB. The constructor sets the picker's date with signals blocked and then calls load, which
 * records the day in m_date and its stored text in m_stored. Modified compares the memo with
 * m_stored. Changing the picker goes through dateChanged, which may save the old day, put the
 * picker back, or load the new day. Save and DeleteNote act on the picker's date and accept only
 * on success, so a failure leaves the dialog open with the typed text.
 */
#include "TEditDiaryFm.h"

#include "finance/core/TMyDB.h"
#include "model/SharedInstances.h"
#include "model/TUser.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("日记");
}

TEditDiaryFm::TEditDiaryFm(TMyDB *db, const QString &userId, const QDate &date, QWidget *parent)
    : QDialog(parent), m_db(db), m_userId(userId)
{
    setObjectName(QStringLiteral("TEditDiaryFm"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(520, 340);
    setStyleSheet(QStringLiteral("TEditDiaryFm{background:#E1E1E1;}"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    pnDescribe = new QLabel(kCaption, this);
    pnDescribe->setObjectName(QStringLiteral("pnDescribe"));
    pnDescribe->setStyleSheet(QStringLiteral("background:#3598D9;color:white;font-weight:bold;padding:6px;"));
    layout->addWidget(pnDescribe);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    auto *left = new QVBoxLayout;
    auto *prompt = new QHBoxLayout;
    prompt->addWidget(new QLabel(QStringLiteral("请输入"), this));
    RzDTEDate = new QDateEdit(this);
    RzDTEDate->setObjectName(QStringLiteral("RzDTEDate"));
    RzDTEDate->setDisplayFormat(QString::fromLatin1(Formats::kDateFormat));
    RzDTEDate->setCalendarPopup(true);
    RzDTEDate->setMinimumDate(QDate(1000, 1, 1));
    prompt->addWidget(RzDTEDate);
    prompt->addWidget(new QLabel(QStringLiteral("日的日记。"), this));
    prompt->addStretch(1);
    left->addLayout(prompt);
    RzMemo = new QPlainTextEdit(this);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    RzMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RzMemo->setTabChangesFocus(false);
    left->addWidget(RzMemo, 1);
    body->addLayout(left, 1);

    auto *buttons = new QVBoxLayout;
    RzBtnSave = new QPushButton(QStringLiteral("确定"), this);
    RzBtnSave->setObjectName(QStringLiteral("RzBtnSave"));
    RzBtnCancel = new QPushButton(QStringLiteral("取消"), this);
    RzBtnCancel->setObjectName(QStringLiteral("RzBtnCancel"));
    RzBtnDeleteNote = new QPushButton(QStringLiteral("删除日记"), this);
    RzBtnDeleteNote->setObjectName(QStringLiteral("RzBtnDeleteNote"));
    for (QPushButton *b : {RzBtnSave, RzBtnCancel, RzBtnDeleteNote}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(RzBtnSave, &QPushButton::clicked, this, &TEditDiaryFm::Save);
    connect(RzBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBtnDeleteNote, &QPushButton::clicked, this, &TEditDiaryFm::DeleteNote);
    connect(RzMemo, &QPlainTextEdit::textChanged, this, &TEditDiaryFm::limitLength);
    connect(RzDTEDate, &QDateEdit::dateChanged, this, &TEditDiaryFm::dateChanged);

    {
        // The signal is blocked so dateChanged does not run while m_date is still unset; load
        // below then reads the initial note once.
        const QSignalBlocker b(RzDTEDate);
        RzDTEDate->setDate(date);
    }
    load(date);
    RzMemo->setFocus();
}

bool TEditDiaryFm::ShowDiaryDialog(QWidget *parent, const QDate &date)
{
    // With no logged-in user the user id is empty, and the dialog still opens for it.
    TEditDiaryFm dlg(TMyDB::Current(), CurrentUser ? CurrentUser->UserId : QString(), date, parent);
    // The caller gets true after both Save and DeleteNote, because both end with accept.
    return dlg.exec() == QDialog::Accepted;
}

bool TEditDiaryFm::Modified() const
{
    return RzMemo->toPlainText() != m_stored;
}

// The memo and m_stored are filled from the same value, so Modified is false right after loading.
void TEditDiaryFm::load(const QDate &date)
{
    m_date = date;
    bool ok = false;
    // With no database, ok stays false, the memo is emptied and the "not open" error is shown.
    m_stored = m_db ? m_db->ReadDiary(m_userId, date, &ok) : QString();
    RzMemo->setPlainText(m_stored);
    if (!ok)
        Msg::error(QStringLiteral("无法读取%1的日记：%2")
                       .arg(date.toString(QLatin1String(Formats::kDateFormat)),
                            m_db ? m_db->LastError() : QStringLiteral("本机数据文件未打开")),
                   kCaption);
}

// The cap counts QString characters (UTF-16 units), not bytes. Pasting kMaxNoteLength + 10
// characters keeps the first kMaxNoteLength and puts the cursor at the end.
void TEditDiaryFm::limitLength()
{
    if (RzMemo->toPlainText().size() <= TMyDB::kMaxNoteLength)
        return;
    // Blocked so that the setPlainText below does not call this slot again.
    const QSignalBlocker b(RzMemo);
    RzMemo->setPlainText(RzMemo->toPlainText().left(TMyDB::kMaxNoteLength));
    RzMemo->moveCursor(QTextCursor::End);
}

// Runs on every picker change, including the calendar popup.
void TEditDiaryFm::dateChanged(const QDate &date)
{
    // Setting the picker back to m_date would otherwise ask again.
    if (date == m_date)
        return;
    // Yes saves the text under the old day m_date, then loads the new day. No drops the text and
    // loads the new day. Cancel, or a failed save, keeps the old day.
    if (Modified()) {
        const Msg::Button answer =
            Msg::question(QStringLiteral("%1的日记已修改，是否保存？")
                              .arg(m_date.toString(QLatin1String(Formats::kDateFormat))),
                          kCaption, Msg::Yes | Msg::No | Msg::Cancel, Msg::Yes);
        bool back = answer == Msg::Cancel;
        if (answer == Msg::Yes) {
            if (m_db && m_db->SaveDiary(m_userId, m_date, RzMemo->toPlainText())) {
                m_stored = RzMemo->toPlainText();
            } else {
                Msg::error(QStringLiteral("日记没有保存：%1").arg(m_db ? m_db->LastError() : QString()), kCaption);
                back = true;
            }
        }
        if (back) {
            // The typed text stays with its day.
            const QSignalBlocker b(RzDTEDate);
            RzDTEDate->setDate(m_date);
            return;
        }
    }
    // Once this runs the picker's date equals m_date, which Save and DeleteNote rely on.
    load(date);
}

void TEditDiaryFm::Save()
{
    // The picker's date is always m_date here, because dateChanged either loads the new day or
    // sets the picker back.
    if (!m_db || !m_db->SaveDiary(m_userId, RzDTEDate->date(), RzMemo->toPlainText())) {
        Msg::error(QStringLiteral("日记没有保存：%1").arg(m_db ? m_db->LastError() : QStringLiteral("本机数据文件未打开")),
                   kCaption);
        return;
    }
    // m_stored is updated before accept so that Modified reports false for the saved text.
    m_stored = RzMemo->toPlainText();
    accept();
}

void TEditDiaryFm::DeleteNote()
{
    if (Msg::question(QStringLiteral("您是否确定要删除该日记？"), kCaption, Msg::Yes | Msg::No, Msg::Yes) != Msg::Yes)
        return;
    // The deletion uses the picker's date. A failure keeps the dialog open.
    if (!m_db || !m_db->DeleteDiary(m_userId, RzDTEDate->date())) {
        Msg::error(QStringLiteral("日记没有删除：%1").arg(m_db ? m_db->LastError() : QStringLiteral("本机数据文件未打开")),
                   kCaption);
        return;
    }
    accept();
}
