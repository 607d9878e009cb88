#pragma once
// The branches' news documents, their web quote pages and the bulletin
// service, written from the bank's side. Served with the quote servers
// (under the bank's lock) and shaped by the same feed faults ("news",
// "page", "bulletin").
//
//   /quote/<code>/servlet/get?arg=newsData   (and the httpQuote/*.xml names)
//                                            the day's headlines, GBK XML
//   /quote/<code>/servlet/get?arg=newsData5  the last five minutes' headlines:
//                                            two a window, one of them also
//                                            in the window before
//   /quote/<code>/kanpanqi.jsp (also client/, vod/, kanpanqi/fx/), fxlanchuan/,
//   fxlanchuan/index.jsp
//                                            the test quote page with its
//                                            quote object "qh"
//   /quote/<code>/rate.html, /quote/<code>/hq.htm   two plain pages
//   /ForeBulletin/Bulletin/GetBulletin.aspx?BankCode=B
//                                            the branch's bulletin; branches
//                                            of 420000000 have none

#include "HttpExchange.h"

#include <QString>

struct BankState;

namespace NewsDesk {

inline const QString kBulletinPath = QStringLiteral("/ForeBulletin/Bulletin/GetBulletin.aspx");

// The reply for `path` on the quote server of `branch`; false when the
// path is none of the above.
bool serve(BankState &state, const QString &branch, const QString &path, const QByteArray &rawQuery,
           HttpReply *reply, QString *outcome);
HttpReply serveBulletin(BankState &state, const HttpRequestView &request);

} // namespace NewsDesk
