#pragma once
// The financial calendar page "财务日历": a month of the calendar with the
// lunar texts and the customer's notes, the month steps, a date picker, and
// the diary dialog for the selected day.

#include "shell/windows/TMainPage.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QToolButton;
class TkvCalendar;

class TCalendarFm : public QWidget, public TMainPage
{
    Q_OBJECT
public:
    // A note's text in a cell is cut to this many GBK bytes.
    static constexpr int kNoteBytes = 1024;

    explicit TCalendarFm(QWidget *parent = nullptr);

    QString PageClassName() const override { return QStringLiteral("TCalendarFm"); }
    // Notes of another user (a re-login) are replaced when the page shows.
    void ActivatePage(int type) override;
    void FocusFirstControl(int type) override;
    void ResetPage() override;

    // Reloads the notes of the cells shown.
    void LoadNotes();
    void ApplyColors();
    // The diary dialog for a day; the notes are reloaded when it ends with
    // OK. Tests replace the dialog.
    bool ShowDiaryDialog(const QDate &date);
    static inline std::function<bool(QWidget *parent, const QDate &date)> DiaryDialog;

    // The note's text as a cell shows it: at most kNoteBytes GBK bytes,
    // never half a double-byte character.
    static QString CutNote(const QString &text);

    QWidget *RzPanel3 = nullptr;
    QLabel *LabTitle = nullptr;
    QToolButton *sbNote = nullptr, *sbPrevMonth = nullptr, *sbNextMonth = nullptr;
    QDateEdit *RzDTPicker = nullptr;
    QCheckBox *RzCheckBox1 = nullptr;
    TkvCalendar *kvCalendar1 = nullptr;

    QString LoadedUser() const { return m_loadedUser; }

private:
    void pickerChanged(const QDate &date);
    void calendarChanged();
    void openDiary();

    QString m_loadedUser;
};
