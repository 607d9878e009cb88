#pragma once
// The bank bulletin dialog: the bulletin's page (no scripts, nothing
// fetched), "不再自动显示本条公告" and "关闭". Only "关闭" records the
// check box for the logged-in user.

#include "market/core/Bulletin.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class SafeHtmlViewer;
class TSettings;

class TBulletinFm : public QDialog
{
    Q_OBJECT
public:
    TBulletinFm(const TBulletinRec &bulletin, TSettings &settings, const QString &loginName,
                QWidget *parent = nullptr);

    // Whether the bulletin opens by itself after login.
    static bool ShowsAutomatically(const TBulletinRec &bulletin, const TSettings &settings,
                                   const QString &loginName);

    QCheckBox *NeverShowBox() const { return m_neverShow; }
    QPushButton *CloseButton() const { return m_ok; }
    SafeHtmlViewer *Viewer() const { return m_viewer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TBulletinRec m_bulletin;
    TSettings &m_settings;
    QString m_loginName;
    SafeHtmlViewer *m_viewer;
    QCheckBox *m_neverShow;
    QPushButton *m_ok;
};
