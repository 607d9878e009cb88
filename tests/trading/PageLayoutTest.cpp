// The trade pages built from their definition file: the layout arithmetic
// (tops, row gaps, radio panels, labels, skipped items), the pages' own
// fields and final buttons, the generic fields and their parameters, and
// the shipped jiaoyi.xml.

#include "BankTestSupport.h"

#include "platform/core/GbkText.h"
#include "trading/core/DefinedParams.h"
#include "trading/core/PageDefinition.h"
#include "trading/core/PageLayout.h"

#include <QFile>

namespace {

QDomDocument docOf(const QString &body)
{
    QDomDocument doc;
    const bool ok = doc.setContent(QStringLiteral("<root>") + body + QStringLiteral("</root>"));
    EXPECT_TRUE(ok) << body;
    return doc;
}

// A page definition made of the given lines.
PageLayout page(const QString &id, const QString &lines, const QString &branch = QString())
{
    return BuildPageLayout(docOf(QStringLiteral("<gui id=\"%1\">%2</gui>").arg(id, lines)), id, {branch, QDate(2024, 3, 14)});
}

const PlacedItem &item(const PageLayout &l, const char *name)
{
    static PlacedItem none;
    const PlacedItem *i = l.Find(QLatin1String(name));
    EXPECT_NE(i, nullptr) << name;
    return i ? *i : none;
}

QList<const PlacedItem *> generic(const PageLayout &l)
{
    QList<const PlacedItem *> out;
    for (const PlacedItem &i : l.items)
        if ((i.name.isEmpty() || i.name.startsWith(QLatin1String("DefinedPanel"))) && i.kind != ItemKind::Label)
            out << &i;
    return out;
}

// The four items page "1" needs, each on its own line (tops 0, 26, 52, 78;
// the current top after them is 104).
const QString kPage1Needs = QStringLiteral(
    "<line><select inputtype=\"2\"/></line><line><select inputtype=\"3\"/></line>"
    "<line><edit inputtype=\"4\" default=\"12.5\"/></line><line><edit inputtype=\"5\"/></line>");

} // namespace

TEST(PageLayout, RowsLabelsAndSkippedItems)
{
    // Each case: the lines, the control to look at, its expected top and left.
    const struct {
        const char *lines;
        const char *name;
        int top;
        int left;
    } cases[] = {
        // a row adds the control's height and the gap of 6
        {"<line><edit inputtype=\"4\"/></line><line><edit inputtype=\"5\"/></line>", "edPwd", 26, 85},
        // an item of the wrong element is skipped and adds no gap
        {"<line><select inputtype=\"4\"/></line><line><edit inputtype=\"5\"/></line>", "edPwd", 0, 85},
        // a missing, bad or zero inputtype is skipped
        {"<line><edit left=\"3\"/><edit inputtype=\"x\"/><edit inputtype=\"0\"/><edit inputtype=\"5\" left=\"40\"/></line>",
         "edPwd", 0, 40},
        // children of gui that are not lines, and comments, are ignored
        {"<edit inputtype=\"4\"/><!-- c --><line><edit inputtype=\"5\" left=\"-7\"/></line>", "edPwd", 0, 85},
        // a number the page does not use creates nothing but counts as a row
        {"<line><edit inputtype=\"6\"/></line><line><edit inputtype=\"5\"/></line>", "edPwd", 6, 85},
        // two radios of one group share a panel 18 high: next row at 18 + 6
        {"<line><radio inputtype=\"10\" value=\"0\"/><radio inputtype=\"10\" value=\"1\" left=\"150\"/></line>"
         "<line><edit inputtype=\"5\"/></line>",
         "edPwd", 24, 85},
        // a display: top + 5, advancing by its height + 5 and the gap
        {"<line><display inputtype=\"101\" left=\"18\" text=\"r\"/></line><line><edit inputtype=\"5\"/></line>",
         "edPwd", 24, 85},
    };
    for (const auto &c : cases) {
        const PageLayout l = page(QStringLiteral("1"), QString::fromUtf8(c.lines));
        ASSERT_TRUE(l.built) << c.lines;
        const PlacedItem &i = item(l, c.name);
        EXPECT_EQ(i.top, c.top) << c.lines;
        EXPECT_EQ(i.left, c.left) << c.lines;
    }

    // A label sits 5 below the row's top, at 18 without a left, and does
    // not move the top.
    const PageLayout l = page(QStringLiteral("1"), QStringLiteral("<line><label text=\"金额\"/><edit inputtype=\"4\"/></line>"
                                                                   "<line><label left=\"30\" text=\"密码\"/><edit inputtype=\"5\"/></line>"));
    ASSERT_EQ(l.items[0].kind, ItemKind::Label);
    EXPECT_EQ(l.items[0].left, 18);
    EXPECT_EQ(l.items[0].top, 5);
    EXPECT_EQ(l.items[0].text, QStringLiteral("金额"));
    EXPECT_EQ(l.items[2].left, 30);
    EXPECT_EQ(l.items[2].top, 31);
    EXPECT_EQ(item(l, "edPwd").top, 26);
}

TEST(PageLayout, RadioGroupsOfThePage)
{
    const PageLayout l = page(QStringLiteral("1"),
                              QStringLiteral("<line><radio inputtype=\"1\" value=\"0\" text=\"钞\"/>"
                                             "<radio inputtype=\"1\" value=\"1\" text=\"汇\" left=\"140\" checked=\"true\" width=\"50\"/></line>"
                                             "<line><radio inputtype=\"10\" value=\"-1\"/><radio inputtype=\"10\" value=\"3\"/></line>")
                                  + kPage1Needs);
    const PlacedItem &panel = item(l, "PnlCashBill");
    EXPECT_EQ(panel.top, 0);
    EXPECT_EQ(panel.width, 217);
    EXPECT_EQ(panel.height, 18);
    const PlacedItem &bill = item(l, "RadBill");
    EXPECT_EQ(bill.parent, QStringLiteral("PnlCashBill"));
    EXPECT_EQ(bill.left, 140);
    EXPECT_EQ(bill.top, 1);
    EXPECT_EQ(bill.width, 50);
    EXPECT_TRUE(bill.checked);
    EXPECT_FALSE(item(l, "RadCash").checked);
    // A radio whose value is below 0 makes the panel but no button and no
    // gap; the next one joins the panel. Any value but 0 is the "out" button.
    EXPECT_EQ(item(l, "PnlTransWay").top, 24);
    EXPECT_EQ(l.Find(QStringLiteral("RadIn")), nullptr);
    EXPECT_EQ(item(l, "RadOut").radioValue, 3);
    EXPECT_EQ(item(l, "CbOutCurr").top, 24 + 18 - 6 + 6);
}

TEST(PageLayout, FieldsOfThePages)
{
    const PageLayout p1 = page(QStringLiteral("1"), kPage1Needs);
    EXPECT_EQ(item(p1, "edAmount").format, QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(item(p1, "edAmount").value, 12.5);
    const PlacedItem &pwd = item(p1, "edPwd");
    EXPECT_TRUE(pwd.masked);
    EXPECT_EQ(pwd.maxLength, 50);
    EXPECT_FALSE(pwd.enabled);
    const PlacedItem &swap = item(p1, "BtnChange");
    EXPECT_EQ(swap.left, 85 + 121);
    EXPECT_EQ(swap.top, 0);
    EXPECT_EQ(swap.text, QStringLiteral("反"));

    // Final buttons of the instant page: 全 beside the last row, the repeat
    // box at the current top, the buttons one row further.
    EXPECT_EQ(item(p1, "BtnYE").top, 104 - 28);
    EXPECT_EQ(item(p1, "BtnYE").left, 207);
    EXPECT_EQ(item(p1, "ckRedo").top, 104);
    EXPECT_EQ(item(p1, "BtnOk").top, 126);
    EXPECT_EQ(item(p1, "BtnOk").left, 77);
    EXPECT_EQ(item(p1, "BtnReset").left, 149);
    EXPECT_TRUE(p1.canSubmit);

    // The validity list on a Thursday: two entries, the first chosen.
    const PageLayout p2 = page(QStringLiteral("2"), QStringLiteral("<line><select inputtype=\"8\"/></line>"
                                                                    "<line><edit inputtype=\"6\" default=\"7.2\"/></line>"));
    ASSERT_EQ(item(p2, "CbLimit").options.size(), 2);
    EXPECT_EQ(item(p2, "CbLimit").options[1].text, QStringLiteral("2天"));
    EXPECT_EQ(item(p2, "CbLimit").selected, 0);
    EXPECT_EQ(item(p2, "edHangSum").format, QStringLiteral("0.0000"));
    EXPECT_DOUBLE_EQ(item(p2, "edHangSum").maxValue, 999);
    EXPECT_EQ(ValidityDayCount(QDate(2024, 3, 11)), 5);
    EXPECT_EQ(ValidityDayCount(QDate(2024, 3, 17)), 1);

    // The appended-order page: contract box that can be typed into with its
    // refresh button, stop-loss disabled, buttons 6 below the last row.
    const PageLayout p4 = page(QStringLiteral("4"), QStringLiteral("<line><select inputtype=\"9\" width=\"100\"/></line>"
                                                                    "<line><edit inputtype=\"7\"/></line>"));
    EXPECT_TRUE(item(p4, "cbAddBillNo").editable);
    EXPECT_EQ(item(p4, "BtnRefresh").left, 185);
    EXPECT_EQ(item(p4, "BtnRefresh").tabOrder, -1);
    EXPECT_FALSE(item(p4, "edLossSum").enabled);
    EXPECT_EQ(item(p4, "BtnReset").top, 52 + 6);

    // The cancel page: bordered boxes showing eight spaces; display 102 and
    // edit 4 create nothing but count as rows; of 105 and 106 the later wins.
    const PageLayout p5 = page(QStringLiteral("5"), QStringLiteral("<line><select inputtype=\"9\"/></line>"
                                                                    "<line><display inputtype=\"102\"/></line>"
                                                                    "<line><edit inputtype=\"4\"/></line>"
                                                                    "<line><display inputtype=\"105\" text=\"x\"/></line>"
                                                                    "<line><display inputtype=\"106\"/></line>"));
    EXPECT_EQ(item(p5, "LabAmount").top, 26 + 6 + 6 + 28 + 5);
    EXPECT_EQ(item(p5, "LabAmount").text, QStringLiteral("        "));
    EXPECT_TRUE(item(p5, "LabAmount").bordered);
    EXPECT_EQ(item(p5, "BtnSumit").left, 146);
    EXPECT_TRUE(p5.canSubmit);
    EXPECT_EQ(p5.Find(QStringLiteral("BtnReset")), nullptr);
}

TEST(PageLayout, FixedTermListsFollowTheBranch)
{
    const QString lines = QStringLiteral(
        "<line><select inputtype=\"207\"/></line>"
        "<line><select inputtype=\"208\"><options text=\"一年\" value=\"3\" checked=\"true\"/></select>"
        "<select inputtype=\"209\"><options text=\"三个月\" value=\"1\"/><options text=\"六个月\" value=\"2\"/></select></line>"
        "<line><select inputtype=\"3\"/></line><line><edit inputtype=\"4\"/></line><line><edit inputtype=\"5\"/></line>");
    const PageLayout other = page(QStringLiteral("6"), lines, QStringLiteral("110000000"));
    EXPECT_EQ(item(other, "CbProid").options.size(), 1);
    EXPECT_EQ(item(other, "CbProid").selected, 0);
    EXPECT_EQ(item(other, "CbInCurr").top, 52);
    EXPECT_TRUE(other.canSubmit);
    const PageLayout shenzhen = page(QStringLiteral("6"), lines, QLatin1String(kPeriodBranch209));
    EXPECT_EQ(item(shenzhen, "CbProid").options.size(), 2);
    EXPECT_EQ(item(shenzhen, "CbProid").options[1].key, 2);
    EXPECT_EQ(item(shenzhen, "CbProid").selected, -1);
    EXPECT_EQ(item(shenzhen, "CbInCurr").top, 52);
    // On a demand page the numbers are generic items.
    const PageLayout demand = page(QStringLiteral("1"), lines);
    EXPECT_EQ(demand.Find(QStringLiteral("CbSubAcct")), nullptr);
    EXPECT_EQ(demand.DefinedControls().size(), 3);
}

TEST(PageLayout, MissingItemsOfTheTransactionMeanNoSubmit)
{
    const struct {
        const char *page;
        const char *lines;
        const char *missing;
    } cases[] = {
        {"1", "<line><select inputtype=\"2\"/></line><line><select inputtype=\"3\"/></line><line><edit inputtype=\"4\"/></line>", "edPwd"},
        {"2", "<line><select inputtype=\"2\"/><select inputtype=\"3\"/><edit inputtype=\"4\"/><edit inputtype=\"5\"/></line>", "edHangSum or edLossSum"},
        {"6", "<line><select inputtype=\"3\"/><edit inputtype=\"4\"/><edit inputtype=\"5\"/></line>", "CbSubAcct"},
        {"5", "<line><edit inputtype=\"5\"/></line>", "cborder"},
    };
    for (const auto &c : cases) {
        const PageLayout l = page(QLatin1String(c.page), QString::fromUtf8(c.lines));
        EXPECT_TRUE(l.built);
        EXPECT_FALSE(l.canSubmit) << c.page;
        EXPECT_EQ(l.Find(QStringLiteral("BtnOk")), nullptr);
        EXPECT_EQ(l.Find(QStringLiteral("BtnSumit")), nullptr);
        EXPECT_TRUE(l.diagnostics.join(QLatin1Char('\n')).contains(QLatin1String(c.missing))) << l.diagnostics.join(
            QLatin1Char('\n')).toStdString();
    }
    // No definition for the page: nothing is built.
    const PageLayout none = BuildPageLayout(docOf(QStringLiteral("<gui id=\"9\"/>")), QStringLiteral("1"));
    EXPECT_FALSE(none.built);
    EXPECT_TRUE(none.items.isEmpty());
}

TEST(PageLayout, AppendedOrderSection)
{
    // Definitions of "2" and "3" interleaved, read in one pass.
    const QDomDocument doc = docOf(QStringLiteral(
        "<gui id=\"2\"><line><select inputtype=\"2\"/></line></gui>"
        "<gui id=\"3\"><line><select inputtype=\"3\"/></line><line><edit inputtype=\"6\"/></line></gui>"
        "<gui id=\"2\"><line><select inputtype=\"3\"/></line></gui>"
        "<gui id=\"3\"><line><edit inputtype=\"7\"/><edit inputtype=\"301\" xmlkey=\"S\"/></line></gui>"));
    const PageLayout l = BuildPageLayout(doc, QStringLiteral("2"));
    const PlacedItem &ck = item(l, "ckAddBill");
    EXPECT_EQ(ck.top, 26);
    const PlacedItem &panel = item(l, "PnlAddBill");
    EXPECT_EQ(panel.top, 26 + 22);
    EXPECT_EQ(panel.width, 225);
    const PlacedItem &in = item(l, "CbAddInCurr");
    EXPECT_EQ(in.parent, QStringLiteral("PnlAddBill"));
    EXPECT_EQ(in.top, 4);
    EXPECT_FALSE(in.enabled);
    EXPECT_EQ(item(l, "edAddHang").top, 30);
    EXPECT_FALSE(item(l, "edAddLoss").enabled);
    EXPECT_EQ(item(l, "edAddLoss").top, 56);
    // The main page's next row continues below the panel's top.
    EXPECT_EQ(item(l, "CbInCurr").top, 48);
    // The generic item of the same line lies below the stop-loss rate.
    EXPECT_EQ(panel.height, 82 + 20 + 6);
    EXPECT_EQ(l.buttonsTopChecked, panel.top + panel.height + 10);
    EXPECT_EQ(l.buttonsTopUnchecked, ck.top + 16 + 10);
    EXPECT_TRUE(l.sectionUsable);
    EXPECT_EQ(l.DefinedControls(true).size(), 1);
    EXPECT_TRUE(l.DefinedControls(false).isEmpty());
}

TEST(PageLayout, GenericItems)
{
    const PageLayout l = page(QStringLiteral("1"), QStringLiteral(
        "<line><edit inputtype=\"201\" default=\"3\" xmlkey=\"N\"/><edit inputtype=\"205\" text=\"s\" xmlkey=\"P\"/></line>"
        "<line><select inputtype=\"300\" xmlkey=\"K\"><options text=\"a\" value=\"1\" checked=\"true\"/>"
        "<options text=\"b\" value=\"x\"/><options text=\"c\" value=\"3\" checked=\"true\"/></select></line>"
        "<line><radio inputtype=\"301\" value=\"0\"/><radio inputtype=\"301\" value=\"1\" xmlkey=\"R\"/></line>"
        "<line><check inputtype=\"302\" checked=\"true\" xmlkey=\"C\"/><foo inputtype=\"303\"/></line>"
        "<line><display inputtype=\"150\" text=\"cap\" xmlkey=\"D\"/><display inputtype=\"109\"/></line>"));
    const auto g = generic(l);
    ASSERT_EQ(g.size(), 8);
    EXPECT_EQ(g[0]->kind, ItemKind::NumericEdit);
    EXPECT_EQ(g[0]->format, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(g[0]->value, 3);
    EXPECT_TRUE(g[1]->masked);
    EXPECT_EQ(g[1]->top, 26);
    // The last checked option is chosen; a value that is no number is no key.
    EXPECT_EQ(g[2]->selected, 2);
    EXPECT_EQ(g[2]->options[1].key, -1);
    EXPECT_EQ(g[2]->placeholder, QStringLiteral("请选择"));
    // One panel for the group; only the item with a key is recorded.
    EXPECT_EQ(g[3]->kind, ItemKind::Panel);
    EXPECT_EQ(g[3]->top, 78);
    EXPECT_FALSE(g[4]->recorded);
    EXPECT_TRUE(g[5]->recorded);
    EXPECT_EQ(g[5]->parent, g[3]->name);
    EXPECT_EQ(g[6]->kind, ItemKind::Check);
    EXPECT_EQ(g[6]->top, 102);
    // An unknown element builds nothing but counts as a row; a generic
    // display sits 5 below the top; a display number the page does not use
    // creates nothing.
    EXPECT_EQ(g[7]->kind, ItemKind::Display);
    EXPECT_EQ(g[7]->top, 135);
    EXPECT_TRUE(l.diagnostics.join(QLatin1Char(' ')).contains(QStringLiteral("foo")));
}

TEST(DefinedParams, CollectionAndHostileKeys)
{
    const struct {
        QList<DefinedValue> values;
        const char *expected;
        int refused;
    } cases[] = {
        {{{"check", "A", "1"}, {"check", "A2", "0"}}, "&A=1&A2=0", 0},
        {{{"display", "B", "参考 1"}}, "&B=%B2%CE%BF%BC%201", 0},
        // a value never adds a parameter
        {{{"edit", "MEMO", "x&TRANS_PASSWD=1"}}, "&MEMO=x%26TRANS_PASSWD%3D1", 0},
        // one pair per radio group; none when nothing is checked
        {{{"radio", "K", "2", true, 7}, {"radio", "K", "2", true, 7}, {"radio", "Q", "", false, 8}}, "&K=2", 0},
        // blank keys and labels add nothing
        {{{"edit", "  ", "v"}, {"label", "L", "t"}}, "", 0},
        // hostile keys are refused
        {{{"edit", "TXCODE", "320100"}, {"edit", "skey", "x"}, {"edit", "A&B", "1"}, {"edit", "A=B", "1"},
          {"edit", "键", "1"}, {"edit", "Trans_Passwd", "1"}, {"edit", "OK_1", "y"}},
         "&OK_1=y", 6},
    };
    for (const auto &c : cases) {
        QStringList refused;
        EXPECT_EQ(CollectDefinedParams(c.values, &refused), QString::fromUtf8(c.expected));
        EXPECT_EQ(refused.size(), c.refused) << refused.join(QLatin1Char('\n')).toStdString();
    }
}

class PageDefinitionFile : public BankTest
{
};

TEST_F(PageDefinitionFile, ReadWithItsEncodingAndReportedOnce)
{
    ResetPageDefinitionReports();
    const QString path = programDir() + QStringLiteral("jiaoyi.xml");
    QString error;
    EXPECT_FALSE(LoadPageDefinition(path, &error));
    EXPECT_FALSE(error.isEmpty());
    const QString notice = TakePageDefinitionNotice();
    EXPECT_EQ(notice, error);
    EXPECT_TRUE(diagnosticLog().contains(QStringLiteral("jiaoyi.xml")));
    // Reported once: a second failure leaves no new notice.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<root><gui id=\"1\"><line>");
    f.close();
    EXPECT_FALSE(LoadPageDefinition(path, &error));
    EXPECT_TRUE(TakePageDefinitionNotice().isEmpty());
    EXPECT_FALSE(BuildPageLayout(QStringLiteral("1")).built);

    // A GBK file read by its declaration.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><root><gui id=\"5\"><line>"
                                       "<label text=\"合同号\"/><select inputtype=\"9\"/></line></gui></root>")));
    f.close();
    const PageLayout l = BuildPageLayout(QStringLiteral("5"));
    ASSERT_TRUE(l.built);
    EXPECT_EQ(l.items[0].text, QStringLiteral("合同号"));
    // Attribute readers.
    auto doc = LoadPageDefinition(path);
    ASSERT_TRUE(doc);
    QDomElement e = doc->createElement(QStringLiteral("edit"));
    e.setAttribute(QStringLiteral("a"), QStringLiteral("12"));
    e.setAttribute(QStringLiteral("b"), QStringLiteral("1.5"));
    e.setAttribute(QStringLiteral("checked"), QStringLiteral("True"));
    EXPECT_EQ(ReadAttrInt(e, QStringLiteral("a")), 12);
    EXPECT_EQ(ReadAttrInt(e, QStringLiteral("b")), -1);
    EXPECT_EQ(ReadAttrInt(e, QStringLiteral("none")), -1);
    EXPECT_DOUBLE_EQ(ReadAttrFloat(e, QStringLiteral("b")), 1.5);
    EXPECT_DOUBLE_EQ(ReadAttrFloat(e, QStringLiteral("none")), 0);
    EXPECT_FALSE(ReadAttrChecked(e));
    EXPECT_EQ(ReadAttrText(e, QStringLiteral("none")), QString());
}

TEST_F(PageDefinitionFile, ShippedFileBuildsEveryPage)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_SOURCE_DIR "/data/jiaoyi.xml"), programDir() + QStringLiteral("jiaoyi.xml")));
    const struct {
        const char *page;
        std::initializer_list<const char *> names;
    } pages[] = {
        {"1", {"RadCash", "RadBill", "CbOutCurr", "BtnChange", "CbInCurr", "RadIn", "RadOut", "edAmount", "edPwd",
               "LabelRate", "LabelPriceIn", "LabelPriceOut", "BtnYE", "ckRedo", "BtnOk", "BtnReset"}},
        {"2", {"CbOutCurr", "BtnCurrencyChange", "edHangSum", "edLossSum", "CbLimit", "ckAddBill", "PnlAddBill",
               "CbAddInCurr", "edAddHang", "edAddLoss", "CbAddLimit", "BtnOk"}},
        {"4", {"cbAddBillNo", "BtnRefresh", "CbOutCurr", "CbInCurr", "LabPrice", "edHangSum", "CbLimit", "edPwd", "BtnOk"}},
        {"5", {"cborder", "LabPrice", "LabOutCurr", "LabInCurr", "LabAmount", "LabSum", "LabDeleSum", "edPwd", "BtnSumit"}},
        {"6", {"CbSubAcct", "CbProid", "CbInCurr", "RadOut", "edAmount", "edPwd", "BtnOk"}},
        {"7", {"CbSubAcct", "CbProid", "edHangSum", "CbLimit", "BtnOk"}},
        {"8", {"cbAddBillNo", "CbProid", "edHangSum", "CbLimit", "edPwd", "BtnOk"}},
    };
    for (const auto &p : pages) {
        const PageLayout l = BuildPageLayout(QLatin1String(p.page), {QStringLiteral("310000000"), QDate(2024, 3, 11)});
        ASSERT_TRUE(l.built) << p.page;
        EXPECT_TRUE(l.canSubmit) << p.page << l.diagnostics.join(QLatin1Char('\n')).toStdString();
        for (const char *name : p.names)
            EXPECT_TRUE(l.Has(QLatin1String(name))) << p.page << " " << name;
    }
    // The deposit periods are the sandbox's products 01 to 04 (one year chosen);
    // the Shenzhen branch has its own list.
    const PeriodList periods = LoadPeriods(QStringLiteral("6"), QStringLiteral("310000000"));
    ASSERT_EQ(periods.options.size(), 4);
    EXPECT_EQ(periods.options[periods.selected].key, 3);
    EXPECT_EQ(LoadPeriods(QStringLiteral("6"), QLatin1String(kPeriodBranch209)).options.size(), 3);
}
