#pragma once
// The diary dialog "日记": the note of one day of the logged-in user. Saving
// or deleting that fails shows the error and keeps the dialog open with the
// typed text; changing the day with unsaved text asks first.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TMyDB;

class TEditDiaryFm : public QDialog
{
    Q_OBJECT
public:
    TEditDiaryFm(TMyDB *db, const QString &userId, const QDate &date, QWidget *parent = nullptr);

    // Opens the dialog modally for a date; true when it closed with OK
    // (after saving or deleting).
    static bool ShowDiaryDialog(QWidget *parent, const QDate &date);

    QWidget *pnDescribe = nullptr;
    QDateEdit *RzDTEDate = nullptr;
    QPlainTextEdit *RzMemo = nullptr;
    QPushButton *RzBtnSave = nullptr;
    QPushButton *RzBtnCancel = nullptr;
    QPushButton *RzBtnDeleteNote = nullptr;

    // The text typed differs from the stored note of the date shown.
    bool Modified() const;

public slots:
    void Save();
    void DeleteNote();

private:
    void load(const QDate &date);
    void dateChanged(const QDate &date);
    void limitLength();

    TMyDB *m_db;
    QString m_userId;
    QDate m_date;       // the day whose note the text box holds
    QString m_stored;   // that day's note as stored
};
