#pragma once
// The bank's bulletin: the service's answer, the page the dialog shows and
// the thread that fetches it once after login.

#include <QString>
#include <QThread>

struct TBulletinRec {
    QString Id; // empty: no bulletin
    QString Depart;
    QString Title;
    QString Content; // HTML
};
Q_DECLARE_METATYPE(TBulletinRec)

namespace BulletinText {

// Reads the first child of the answer's root: "id", "depart", "thetitle",
// "content" (where every "\b\" becomes "<br>"). Fields read before a fault
// in the document are kept; an empty or rootless answer gives no bulletin.
TBulletinRec Parse(const QByteArray &xml);

// The page of the dialog: the title and department escaped, the content as
// the bank wrote it, each filled in once (a "%s" inside a value stays).
QString Page(const TBulletinRec &bulletin);

// "<base>/ForeBulletin/Bulletin/GetBulletin.aspx?BankCode=<branch>".
QString Address(const QString &base, const QString &branchCode);

} // namespace BulletinText

// Fetches the bulletin of one branch on its own thread and hands a found one
// over with `found` (connect queued: it is emitted on the thread). Every
// failure is silent. Start it, and it deletes itself when it ends.
class TGetBulletin : public QThread
{
    Q_OBJECT
public:
    static inline int TimeoutMs = 30000;

    TGetBulletin(const QString &base, const QString &branchCode, QObject *parent = nullptr);

signals:
    void found(const TBulletinRec &bulletin);

protected:
    void run() override;

private:
    QString m_url;
};
