#pragma once
// "升级确认": the customer's answer to an offered upgrade. Shows the current
// and the offered version. A forced upgrade has no "取消" (the "确定" button
// sits in the middle) and its answer is always yes, however the dialog is
// closed.

#include <QDialog>

class QLabel;
class QPushButton;

class TUpgradeConfirmFm : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("升级确认");
    static inline const QString kText = QStringLiteral("点击确定按钮开始升级。点取消按钮继续使用当前版本。");
    static inline const QString kForcedText = QStringLiteral("点击确定按钮开始升级。");

    TUpgradeConfirmFm(const QString &oldVersion, const QString &newVersion, bool force, QWidget *parent = nullptr);

    // Shows the dialog modally, centred on the screen; true to upgrade.
    // Unattended runs answer with "确定".
    static bool Confirm(const QString &oldVersion, const QString &newVersion, bool force, QWidget *parent = nullptr);

    bool Forced() const { return m_force; }
    // True when the customer chose to upgrade (always for a forced one).
    bool Answer() const { return m_force || result() == QDialog::Accepted; }

    QLabel *lbOldVersion = nullptr;
    QLabel *lbNewVersion = nullptr;
    QLabel *lbText = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    bool m_force = false;
};
