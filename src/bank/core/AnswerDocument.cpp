/*
 * Turns answer text into a tree of AnswerElement nodes, each holding a name, its text and the
 * children it owns. Load runs a hand-written Parser over the text and sends its start, text and
 * end events to a local Builder, which keeps a stack of open elements and caps depth and element
 * count. Any parse failure leaves the document without a root, but the page text is always kept.
 * Root exposes the tree only when the document element is named ROOT; Child, Path and Text then
 * walk and read it.
 */
#include "AnswerDocument.h"

#include <cstring>
#include <deque>

namespace {

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString trimXmlSpace(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isXmlSpace(s[b]))
        ++b;
    while (e > b && isXmlSpace(s[e - 1]))
        --e;
    // Returns s itself when nothing needs trimming, avoiding a mid copy.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

} // namespace

// Appends its own accumulated text first, then each child's. So for <A>x<B>y</B>z</A>, A holds
// "xz" and its full text reads "xzy", not in document order.
void AnswerElement::appendText(QString &out) const
{
    out += m_text;
    for (const auto &c : m_children)
        c->appendText(out);
}

// A leaf gives its trimmed own text; otherwise the whole subtree text is trimmed only at its outer
// ends.
QString AnswerElement::Text() const
{
    if (m_children.empty())
        return trimXmlSpace(m_text);
    QString out;
    appendText(out);
    return trimXmlSpace(out);
}

// A linear scan that returns the first child with that exact, case-sensitive name; a duplicate
// name never finds the later siblings.
const AnswerElement *AnswerElement::Child(QAnyStringView name) const
{
    for (const auto &c : m_children)
        if (QAnyStringView(c->m_name) == name)
            return c.get();
    return nullptr;
}

// Walks slash-separated names from this element, skipping empty segments. So "/ERROR//ERRORLIST"
// equals "ERROR/ERRORLIST", and an empty path returns this element; any missing step gives
// nullptr.
const AnswerElement *AnswerElement::Path(QStringView path) const
{
    const AnswerElement *e = this;
    for (const auto part : path.tokenize(u'/')) {
        if (part.isEmpty())
            continue;
        e = e->Child(part);
        if (!e)
            return nullptr;
    }
    return e;
}

const AnswerElement *AnswerDocument::Root() const
{
    // Null both when parsing failed and when the document element has another name.
    return m_root && m_root->Name() == QLatin1String("ROOT") ? m_root.get() : nullptr;
}

namespace {

// A reader of the answer text: well-formed XML with elements, attributes
// (read and dropped), character data with the predefined and numeric
// entities, CDATA sections, comments, processing instructions and a
// document type declaration (skipped). Anything else, an entity it does not
// know, mismatched tags, text outside the document element or a control
// character makes the text unusable.
class Parser
{
public:
    // Holds raw pointers into text, so the text must outlive the parser; in Load it is the
    // caller's QString, which lives through run.
    explicit Parser(QStringView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Reads the whole text; false when it is not well-formed. `events`
    // receives start (name), text and end calls in document order and may
    // stop the reading by returning false.
    template <typename Events>
    bool run(Events &events);

private:
    bool atEnd() const { return m_p >= m_end; }
    // Compares an ASCII literal against the current position without advancing; it is false when
    // the text ends first.
    bool startsWith(const char *s) const
    {
        const QChar *p = m_p;
        for (; *s; ++s, ++p)
            if (p >= m_end || p->unicode() != uchar(*s))
                return false;
        return true;
    }
    static bool isSpace(QChar c)
    {
        const char16_t u = c.unicode();
        return u == ' ' || u == '\t' || u == '\r' || u == '\n';
    }
    static bool isNameStart(QChar c)
    {
        const char16_t u = c.unicode();
        // Any code unit above 127 counts, so every non-ASCII character, surrogate halves included,
        // is allowed in names.
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u > 127;
    }
    static bool isNameChar(QChar c)
    {
        const char16_t u = c.unicode();
        return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
    }
    static bool isBadControl(QChar c)
    {
        const char16_t u = c.unicode();
        // The same set of characters that readReference refuses as numeric references, apart from
        // its range and surrogate checks.
        return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0xFFFE || u == 0xFFFF;
    }
    void skipSpace()
    {
        while (!atEnd() && isSpace(*m_p))
            ++m_p;
    }
    // Skips to just after `terminator`; false when it never comes.
    bool skipPast(const char *terminator)
    {
        while (!atEnd()) {
            if (startsWith(terminator)) {
                // On failure m_p is left at m_end, so callers must give up rather than continue.
                m_p += qsizetype(strlen(terminator));
                return true;
            }
            ++m_p;
        }
        return false;
    }
    bool readName(QStringView *name)
    {
        const QChar *begin = m_p;
        if (atEnd() || !isNameStart(*m_p))
            return false;
        ++m_p;
        while (!atEnd() && isNameChar(*m_p))
            ++m_p;
        *name = QStringView(begin, m_p - begin);
        return true;
    }
    bool skipDoctype();
    bool readReference(QString &out);
    bool readText(QString &out);
    bool skipAttributes(bool *selfClosing);
    // A linear lookup that returns a reference into m_names. std::deque keeps existing references
    // valid on push_back, which a vector would not.
    const QString &intern(QStringView name)
    {
        for (const QString &known : m_names)
            if (known == name)
                return known;
        m_names.push_back(name.toString());
        return m_names.back();
    }
    // Skips comments, processing instructions and white space between
    // markup outside the document element.
    bool skipMisc(bool allowDoctype);

    const QChar *m_p;
    const QChar *m_end;
    std::deque<QString> m_names;
};

bool Parser::skipDoctype()
{
    // "<!DOCTYPE" name ... [ internal subset ] >
    m_p += 9;
    int bracket = 0;
    QChar quote;
    // Quotes are tracked so a '>' or bracket inside a literal does not count. The bracket depth
    // lets '>' pass inside the internal subset: in <!DOCTYPE a [<!ENTITY x "y">]>, only the last
    // '>' ends it.
    while (!atEnd()) {
        const QChar c = *m_p++;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++bracket;
        } else if (c == QLatin1Char(']')) {
            --bracket;
        } else if (c == QLatin1Char('>') && bracket <= 0) {
            return true;
        }
    }
    return false;
}

// Loops so comments, PIs and white space may appear in any mix; a DOCTYPE is accepted at most
// once, and only when allowDoctype is true, that is before the document element.
bool Parser::skipMisc(bool allowDoctype)
{
    for (;;) {
        skipSpace();
        if (startsWith("<?")) {
            if (!skipPast("?>"))
                return false;
        } else if (startsWith("<!--")) {
            if (!skipPast("-->"))
                return false;
        } else if (allowDoctype && startsWith("<!DOCTYPE")) {
            if (!skipDoctype())
                return false;
            allowDoctype = false;
        } else {
            return true;
        }
    }
}

bool Parser::readReference(QString &out)
{
    // At '&'.
    ++m_p;
    const QChar *begin = m_p;
    // Scans at most 12 characters for ';', so a reference body of 13 or more characters fails;
    // "#x10FFFF" has 8 and passes.
    while (!atEnd() && *m_p != QLatin1Char(';') && m_p - begin < 12)
        ++m_p;
    if (atEnd() || *m_p != QLatin1Char(';'))
        return false;
    const QStringView ref(begin, m_p - begin);
    ++m_p;
    if (ref == u"lt")
        out += QLatin1Char('<');
    else if (ref == u"gt")
        out += QLatin1Char('>');
    else if (ref == u"amp")
        out += QLatin1Char('&');
    else if (ref == u"quot")
        out += QLatin1Char('"');
    else if (ref == u"apos")
        out += QLatin1Char('\'');
    else if (ref.size() >= 2 && ref[0] == QLatin1Char('#')) {
        bool ok = false;
        // "#x41" reads as hex and "#65" as decimal, both giving 'A'. An uppercase "#X41" goes down
        // the decimal path, fails toUInt and is refused.
        const uint code = ref[1] == QLatin1Char('x') ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok, 10);
        // Refuses zero, values past Unicode, surrogates, U+FFFE/U+FFFF and controls other than
        // tab, LF and CR.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE
            || code == 0xFFFF || (code < 0x20 && code != 9 && code != 10 && code != 13))
            return false;
        const char32_t c32 = char32_t(code);
        // Code points above U+FFFF become a surrogate pair.
        out += QString::fromUcs4(&c32, 1);
    } else {
        return false; // an entity it does not know
    }
    return true;
}

// Copies unescaped runs in bulk and stops at '<' or the end without consuming it. An '&' that is
// not a known reference fails the whole parse.
bool Parser::readText(QString &out)
{
    // Character data up to the next '<'.
    const QChar *run = m_p;
    while (!atEnd() && *m_p != QLatin1Char('<')) {
        const QChar c = *m_p;
        if (c == QLatin1Char('&')) {
            out.append(run, m_p - run);
            if (!readReference(out))
                return false;
            run = m_p;
            continue;
        }
        if (isBadControl(c))
            return false;
        ++m_p;
    }
    out.append(run, m_p - run);
    return true;
}

bool Parser::skipAttributes(bool *selfClosing)
{
    for (;;) {
        // White space is required before each attribute, so <a b='1'c='2'> fails. Values are
        // checked for '<', bad controls and references, then thrown away.
        const bool spaced = !atEnd() && isSpace(*m_p);
        skipSpace();
        if (atEnd())
            return false;
        if (*m_p == QLatin1Char('>')) {
            ++m_p;
            *selfClosing = false;
            return true;
        }
        if (startsWith("/>")) {
            m_p += 2;
            *selfClosing = true;
            return true;
        }
        QStringView name;
        if (!spaced || !readName(&name))
            return false;
        skipSpace();
        if (atEnd() || *m_p != QLatin1Char('='))
            return false;
        ++m_p;
        skipSpace();
        if (atEnd() || (*m_p != QLatin1Char('"') && *m_p != QLatin1Char('\'')))
            return false;
        const QChar quote = *m_p++;
        QString ignored;
        while (!atEnd() && *m_p != quote) {
            if (*m_p == QLatin1Char('<') || isBadControl(*m_p))
                return false;
            if (*m_p == QLatin1Char('&')) {
                if (!readReference(ignored))
                    return false;
                continue;
            }
            ++m_p;
        }
        if (atEnd())
            return false;
        ++m_p;
    }
}

template <typename Events>
bool Parser::run(Events &events)
{
    // A leading byte order mark is skipped before the prolog.
    if (!atEnd() && m_p->unicode() == 0xFEFF)
        ++m_p;
    if (!skipMisc(true))
        return false;
    // After the prolog the next character must start markup; a stray closing tag or CDATA here
    // then fails on the depth-0 checks below.
    if (atEnd() || *m_p != QLatin1Char('<'))
        return false;
    int depth = 0;
    QString text;
    for (;;) {
        if (atEnd())
            return false;
        if (*m_p != QLatin1Char('<')) {
            // Non-markup at depth 0 is text outside the document element; leading white space was
            // already taken by skipMisc.
            if (depth == 0)
                return false;
            text.clear();
            if (!readText(text))
                return false;
            if (!events.text(text))
                return false;
            continue;
        }
        if (startsWith("</")) {
            m_p += 2;
            QStringView name;
            if (!readName(&name))
                return false;
            skipSpace();
            if (atEnd() || *m_p != QLatin1Char('>'))
                return false;
            ++m_p;
            // The Builder checks that the name matches the innermost open element, so depth and
            // its stack move together.
            if (depth == 0 || !events.end(name))
                return false;
            // Closing the document element ends the loop; only trailing misc is checked
            // afterwards.
            if (--depth == 0)
                break;
        } else if (startsWith("<![CDATA[")) {
            if (depth == 0)
                return false;
            m_p += 9;
            const QChar *begin = m_p;
            if (!skipPast("]]>"))
                return false;
            // CDATA content is taken raw, without reference handling, and m_p - 3 drops the "]]>".
            // It still goes through the Builder's blank check and CR normalising.
            text = QString(begin, m_p - 3 - begin);
            if (!events.text(text))
                return false;
        } else if (startsWith("<!--")) {
            if (!skipPast("-->"))
                return false;
        } else if (startsWith("<?")) {
            if (!skipPast("?>"))
                return false;
        } else {
            ++m_p;
            QStringView name;
            if (!readName(&name))
                return false;
            bool selfClosing = false;
            if (!skipAttributes(&selfClosing))
                return false;
            // start receives the interned name; the Builder copies it into the element's name.
            if (!events.start(intern(name)))
                return false;
            if (selfClosing) {
                if (!events.end(name))
                    return false;
                // A self-closing document element such as <ROOT/> is the whole document.
                if (depth == 0)
                    break;
            } else {
                ++depth;
            }
        }
    }
    // Only comments, processing instructions and white space may follow.
    return skipMisc(false) && atEnd();
}

} // namespace

AnswerDocument AnswerDocument::Load(const QString &text)
{
    AnswerDocument doc;
    // The page text is kept even when parsing fails, so TransportFailure can match phrases against
    // it.
    doc.m_pageText = text;

    struct Builder {
        std::unique_ptr<AnswerElement> root;
        std::vector<AnswerElement *> stack;
        int elements = 0;

        bool start(const QString &name)
        {
            // Refuses a start when kMaxDepth elements are already open or the total count would
            // pass kMaxElements. The count is only raised when the depth check passes.
            if (int(stack.size()) >= kMaxDepth || ++elements > kMaxElements)
                return false;
            auto e = std::make_unique<AnswerElement>();
            e->m_name = name;
            AnswerElement *raw = e.get();
            if (stack.empty()) {
                if (root)
                    return false; // a second document element
                root = std::move(e);
            } else {
                stack.back()->m_children.push_back(std::move(e));
            }
            stack.push_back(raw);
            return true;
        }
        bool end(QStringView name)
        {
            // A mismatched or unopened end tag fails the parse.
            if (stack.empty() || stack.back()->m_name != name)
                return false;
            stack.pop_back();
            return true;
        }
        bool text(QString &chunk)
        {
            // Chunks made only of white space are dropped, so indentation between tags never
            // enters text. A chunk like " a " is kept whole, and Text trims only the outer ends.
            bool blank = true;
            for (const QChar c : chunk)
                if (!isXmlSpace(c)) {
                    blank = false;
                    break;
                }
            if (blank)
                return true;
            // Line ends read as LF, as XML has them.
            if (chunk.contains(QLatin1Char('\r'))) {
                chunk.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                chunk.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            }
            // Chunks of one element are joined whatever children lie between them.
            QString &t = stack.back()->m_text;
            if (t.isEmpty())
                t = chunk;
            else
                t += chunk;
            return true;
        }
    } builder;

    Parser parser(text);
    // Both a successful run and a built root are needed; otherwise m_root stays null, and Root
    // gives nullptr.
    if (parser.run(builder) && builder.root)
        doc.m_root = std::move(builder.root);
    return doc;
}
