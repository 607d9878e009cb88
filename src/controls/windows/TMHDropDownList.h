#pragma once
// The keyed drop-down list: a read-only field with a drop button. Dropping
// it (the button, Down, F4, or a printable key, which also starts the
// search with that character) opens the search window; the chosen entry's
// key is `Key()` and the field shows its text.
//
// Use in a page:
//     auto *box = new TMHDropDownList(this);
//     box->LoadCurrencies(*CurrencyList);          // or AddItem(text, key)
//     box->SetKey(14);
//     connect(box, &TMHDropDownList::closeUp, this, [box] { use(box->Key()); });

#include "controls/core/DropDownModel.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>

class QAbstractItemModel;
class TCurrencyList;
class TDropFM;

class TMHDropDownList : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMHDropDownList(QWidget *parent = nullptr);
    ~TMHDropDownList() override;

    // Entries: texts as described in DropEntry (colour suffix, second text).
    void Clear();
    void AddItem(const QString &text, int key, const QStringList &aliases = {});
    // The tradable currencies (those `supported` accepts), found by name,
    // English name, code, ISO code and pinyin initials.
    void LoadCurrencies(const TCurrencyList &currencies,
                        const std::function<bool(const QString &code)> &supported = {});
    // Entries from a table model (text column `dispField`, key column
    // `keyField`); the model is kept to reload after "新增". False with the
    // error text in `error` when a column is missing.
    bool SetDataset(QAbstractItemModel *model, const QString &keyField, const QString &dispField,
                    QString *error = nullptr);

    int Key() const { return m_model.Key(); }
    void SetKey(int value);
    int Style() const { return m_model.Style; }
    void SetStyle(int style);
    bool AllowNone() const { return m_model.AllowNone; }
    void SetAllowNone(bool allow);
    QString DisplayNoneText() const { return m_model.DisplayNoneText; }
    void SetDisplayNoneText(const QString &text);

    // Several choices (style 2).
    QList<int> ChosenKeys() const { return m_model.ChosenKeys(); }
    QString ChosenKeysText() const { return m_model.ChosenKeysText(); }
    QString ChosenTexts() const { return m_model.ChosenTexts(); }
    void SetChosenKeys(const QList<int> &keys);

    // When set, the search window shows "新增"; called with a key to fill in
    // and an accept flag.
    std::function<void(int *key, bool *accept)> OnAddNew;

    // Opens the search window (with `typed` in its search field when not
    // null) and waits for it to close.
    void DropDown(QChar typed = QChar());
    // The search window while it is open (tests and the demo tour).
    TDropFM *DropWindow() const { return m_drop; }
    DropDownModel &Model() { return m_model; }

signals:
    // Before the list opens.
    void dropDown();
    // After a choice that changed Key().
    void closeUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showChosenTexts();
    void reloadDataset();

    DropDownModel m_model;
    QPointer<TDropFM> m_drop;
    QPointer<QAbstractItemModel> m_dataset;
    QString m_keyField;
    QString m_dispField;
    bool m_dropping = false;
};
