/*
 * Classifies a parsed bank answer. CheckAnswer returns when ROOT exists without an ERROR child. It
 * throws the TransportFailure error when the document has no ROOT, and an EResponseError built
 * from the ERROR/ERRORLIST lines otherwise. TransportFailure and IsRefusalPage scan the same
 * phrase table, and IsRefusalPage checks only its first kRefusalPhrases entries.
 */
#include "AnswerCheck.h"

#include "AnswerDocument.h"

namespace {

struct Phrase {
    const char16_t *phrase;
    const char16_t *message;
};

// The first kRefusalPhrases entries are the bank's own refusal pages.
constexpr int kRefusalPhrases = 3;
// The order matters: TransportFailure returns the message of the first entry found, and
// IsRefusalPage relies on the refusal phrases being a prefix of the table.
const Phrase kPhrases[] = {
    {u"两次提交时间间隔太短", u"用户两次提交时间间隔太短，请稍后提交！"},
    {u"用户空闲超时自动退出", u"用户空闲超时自动退出,请关闭软件,重新登录使用."},
    {u"附加码错误", u"附加码错误,请检查您的输入."},
    {u"该页无法显示", u"返回信息为服务器暂时不能访问,原因可能是网银服务器忙或网络故障,请稍后再试!"},
};

// Strips every code unit of 32 or below from both ends, which covers more than XML white space;
// for example "\x01 ab\n" gives "ab".
QString trimLow(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

} // namespace

EResponseError AnswerCheck::TransportFailure(const QString &pageText)
{
    for (const Phrase &p : kPhrases)
        if (pageText.contains(QString::fromUtf16(p.phrase)))
            return EResponseError(QString::fromUtf16(p.message));
    return EResponseError(QStringLiteral("网络通讯故障，请稍后再试！"));
}

bool AnswerCheck::IsRefusalPage(const QString &pageText)
{
    for (int i = 0; i < kRefusalPhrases; ++i)
        if (pageText.contains(QString::fromUtf16(kPhrases[i].phrase)))
            return true;
    return false;
}

void AnswerCheck::CheckAnswer(const AnswerDocument &doc)
{
    const AnswerElement *root = doc.Root();
    if (!root)
        throw TransportFailure(doc.PageText());
    const AnswerElement *error = root->Child(u"ERROR");
    if (!error)
        return;
    // Each bank line is trimmed, stripped of inner tabs and prefixed with CR. An ERROR with no
    // ERRORLIST, or an empty one, still throws with just the heading and a CR.
    QString lines;
    if (const AnswerElement *list = error->Child(u"ERRORLIST")) {
        for (const auto &line : list->Children()) {
            QString t = trimLow(line->Text());
            t.remove(QLatin1Char('\t'));
            lines += QLatin1Char('\r');
            lines += t;
        }
    }
    throw EResponseError(QStringLiteral("信息提示") + QLatin1Char('\r') + lines);
}
