/*
 * Handles forex trades for one call. An instant trade is done in two steps: the quote step prices
 * it, signs the terms and stores them in the caller's session, and the confirm step reads the same
 * request again, matches it to the stored quote and posts both legs to the ledger. An order
 * instead records take-profit and stop-loss rates, freezes the covering money on the sold
 * sub-account and appends an open contract to the book. An appended order links to an open parent
 * order and swaps its currencies, and cancelling hands an open order to the ledger to close. In
 * each entry point the transaction code decides whether the fixed-term or the demand path is
 * taken.
 */
#include "TradeDesk.h"

#include "Ledger.h"
#include "Pricing.h"

#include <QCryptographicHash>

namespace {

// Allowed values for both BILL_FLAG and TRANS_DIR. With TRANS_DIR "0", CHANGED_AMOUNT is stated in
// the currency bought; with "1", in the currency sold.
const QStringList kFlags = {QStringLiteral("0"), QStringLiteral("1")};

// The trade as the request describes it, after every check.
struct TradeRequest
{
    // sellSub is the sub-account that is debited or frozen, and pair is the quoted rate for the
    // sell/buy currencies.
    CardAccount *card = nullptr;
    SubAccount *sellSub = nullptr;
    const QuotedRate *pair = nullptr;
    QString sell;
    QString buy;
    QString billFlag;
    QString transDir;
    QString subAcc;
    // Stays empty on the demand path.
    QString productId;
    FixedAmount amount;
    bool fixedTerm = false;
};

// Refuses with 0500 when the card's branch rules leave fixedTerm unset.
void checkFixedTermOffered(TransactionCall &call, const CardAccount &card)
{
    if (!call.rules(card).fixedTerm)
        call.refuse(QStringLiteral("0500"), QStringLiteral("本分行未开通定期外汇买卖"));
}

// The common part of every instant trade and order request.
TradeRequest readTrade(TransactionCall &call, bool fixedTerm)
{
    TradeRequest t;
    t.fixedTerm = fixedTerm;
    t.card = &call.card();
    // Card checks and the trade password come before any field is read, so a request that fails
    // them never reaches the field-level refusals.
    call.checkBranch(*t.card);
    call.checkForexCard(*t.card);
    if (fixedTerm)
        checkFixedTermOffered(call, *t.card);
    call.checkTradePassword();

    t.subAcc = call.nonEmpty(QStringLiteral("SUB_ACC"));
    t.billFlag = call.choice(QStringLiteral("BILL_FLAG"), kFlags);
    t.transDir = call.choice(QStringLiteral("TRANS_DIR"), kFlags);
    t.buy = call.currencyCode(QStringLiteral("BUY_CUR_TYPE"));
    if (fixedTerm) {
        // On the fixed-term path, SUB_ACC is looked up as a sub-account sign. It must name a
        // non-demand deposit whose cash/remittance flag equals BILL_FLAG, and the currency sold is
        // taken from that deposit, not from the request.
        t.sellSub = BankBook::subBySign(*t.card, t.subAcc);
        if (!t.sellSub || t.sellSub->isDemand())
            call.refuse(QStringLiteral("0501"), QStringLiteral("定期子账户不存在"));
        if (t.sellSub->chaoHui != t.billFlag)
            call.refuse(QStringLiteral("0503"), QStringLiteral("钞汇标志与子账户不符"));
        t.sell = t.sellSub->currency;
        // Only the confirmation names the currency sold; it must be the deposit's.
        if (call.txcode == QLatin1String("320903") && call.text(QStringLiteral("SELL_CUR_TYPE")) != t.sell)
            call.refuseValue(QStringLiteral("SELL_CUR_TYPE"));
        t.productId = call.nonEmpty(QStringLiteral("PROID"));
        if (!call.book.product(t.productId))
            call.refuse(QStringLiteral("0504"), QStringLiteral("存期不正确"));
        // Direction "0" (amount stated in the currency bought) is allowed for fixed-term trades
        // only when the branch rules set fixedTermIn.
        if (t.transDir == QLatin1String("0") && !call.rules(*t.card).fixedTermIn)
            call.refuse(QStringLiteral("0502"), QStringLiteral("本分行定期外汇买卖只能按卖出金额交易"));
    } else {
        // On the demand path, SUB_ACC must repeat the card's account number, and SELL_CUR_TYPE
        // gives the currency sold.
        if (t.subAcc != t.card->accountNo)
            call.refuseValue(QStringLiteral("SUB_ACC"));
        t.sell = call.currencyCode(QStringLiteral("SELL_CUR_TYPE"));
    }
    t.pair = &call.tradablePair(*t.card, t.sell, t.buy);
    // The amount is parsed in the currency it is stated in: the buy currency for direction "0",
    // the sell currency for "1".
    t.amount = call.amount(QStringLiteral("CHANGED_AMOUNT"), t.transDir == QLatin1String("0") ? t.buy : t.sell);
    if (!fixedTerm) {
        // On the demand path the sub-account is looked up only after the pair and amount pass, by
        // currency and bill flag. Refusal 0400 names which kind of account is missing.
        t.sellSub = BankBook::demandSub(*t.card, t.sell, t.billFlag);
        if (!t.sellSub)
            call.refuse(QStringLiteral("0400"), QStringLiteral("没有该币种的%1账户")
                                                    .arg(t.billFlag == QLatin1String("0") ? QStringLiteral("现钞") : QStringLiteral("现汇")));
    }
    return t;
}

void checkCovered(TransactionCall &call, const SubAccount &sub, FixedAmount needed)
{
    // An amount equal to usable() passes; only a strictly larger one is refused.
    if (needed > sub.usable())
        call.refuse(QStringLiteral("0401"), QStringLiteral("可用余额不足"));
}

QString quoteSign(const QByteArray &secret, const Quote &q)
{
    // The fields are joined with '|' in a fixed order, with amounts and rates at four decimals and
    // the issue time in ISO form with milliseconds. The secret is prefixed to the UTF-8 text, and
    // the SHA-256 hex digest is cut to 32 characters and upper-cased. Changing the order or the
    // formatting changes every sign, so quotes already issued would then fail confirmation.
    const QString text = QStringList{q.contractNo, q.accountNo, q.subAcc, q.sell, q.buy, q.billFlag,
                                     q.transDir, q.amount.toText(4), q.rate.toText(4),
                                     q.issued.toString(Qt::ISODateWithMs)}
                             .join(u'|');
    return QString::fromLatin1(
        QCryptographicHash::hash(secret + text.toUtf8(), QCryptographicHash::Sha256).toHex().left(32).toUpper());
}

QString amountWithName(const BankBook &book, FixedAmount amount, const QString &currency)
{
    // Formats the amount with the currency's own number of decimals, then appends the currency
    // name with no separator.
    return amount.toText(book.decimalsOf(currency)) + book.currencyName(currency);
}

Contract newContract(TransactionCall &call, const TradeRequest &t, ContractKind kind)
{
    // Fills only the fields that deals and orders share; the caller sets amounts, rates, status
    // and dates.
    Contract c;
    c.contractNo = call.book.newContractNo(call.now);
    c.businessNo = call.book.businessNumber(*t.card, c.contractNo);
    c.kind = kind;
    c.userId = call.customer->userId;
    c.accountNo = t.card->accountNo;
    // sellSign is left empty when no sub-account is held.
    c.sellSign = t.sellSub ? t.sellSub->accSign : QString();
    c.sellCurrency = t.sell;
    c.buyCurrency = t.buy;
    c.billFlag = t.billFlag;
    c.transDir = t.transDir;
    c.placed = call.now;
    c.fixedTerm = t.fixedTerm;
    c.productId = t.productId;
    return c;
}

// Take-profit and stop-loss rates must lie on the right side of the market.
void checkOrderRates(TransactionCall &call, const TradeRequest &t, FixedAmount profit, FixedAmount loss)
{
    if (profit.isZero() && loss.isZero())
        call.refuse(QStringLiteral("0600"), QStringLiteral("获利汇率和止损汇率不能同时为空"));
    // Example: when selling the base currency at a market rate of 7.1000, a take-profit must lie
    // above it (7.2000 passes, 7.1000 is refused) and a stop-loss below it (7.0000 passes). When
    // the other currency is sold, both sides swap. A zero rate means that side is not set and is
    // skipped.
    const FixedAmount market = Pricing::marketRate(*t.pair, t.sell);
    const bool sellsBase = t.sell == t.pair->base;
    if (!profit.isZero() && (sellsBase ? profit <= market : profit >= market))
        call.refuse(QStringLiteral("0601"), QStringLiteral("获利汇率不合理，当前汇率为%1").arg(market.toFixed(4)));
    if (!loss.isZero() && (sellsBase ? loss >= market : loss <= market))
        call.refuse(QStringLiteral("0602"), QStringLiteral("止损汇率不合理，当前汇率为%1").arg(market.toFixed(4)));
}

} // namespace

XmlAnswer TradeDesk::quote(TransactionCall &call)
{
    // Only code 320902 takes the fixed-term path; every other code routed here is priced as a
    // demand trade.
    const bool fixedTerm = call.txcode == QLatin1String("320902");
    const TradeRequest t = readTrade(call, fixedTerm);
    // The quote is priced at the current market rate. Confirm reuses the stored rate, so the deal
    // is done at the quoted rate even if the market has moved since.
    const FixedAmount rate = Pricing::marketRate(*t.pair, t.sell);
    const Pricing::Conversion c = Pricing::convert(call.book, *t.pair, t.sell, t.buy, t.transDir, t.amount, rate);
    checkCovered(call, *t.sellSub, c.sellAmount);

    Quote q;
    // The quote draws a contract number now, and confirm gives that number to the deal. This is
    // how a repeated confirm is recognised as already dealt.
    q.contractNo = call.book.newContractNo(call.now);
    q.accountNo = t.card->accountNo;
    q.subAcc = t.subAcc;
    q.sell = t.sell;
    q.buy = t.buy;
    q.billFlag = t.billFlag;
    q.transDir = t.transDir;
    q.productId = t.productId;
    q.fixedTerm = fixedTerm;
    q.amount = t.amount;
    q.rate = rate;
    q.issued = call.now;
    q.sign = quoteSign(call.state.secret, q);
    // Quotes are kept in the caller's session, keyed by contract number, so the confirm must come
    // from the same session.
    call.session->quotes.insert(q.contractNo, q);

    XmlAnswer a;
    a.add(QStringLiteral("RATIO"), rate.toFixed(4));
    a.add(QStringLiteral("PT_SIGN_STR"), q.sign);
    a.add(QStringLiteral("CONTRACT_NO"), q.contractNo);
    a.add(QStringLiteral("SALEAMOUNT"), c.sellAmount.toText(call.book.decimalsOf(t.sell)));
    a.add(QStringLiteral("BUYAMOUNT"), c.buyAmount.toText(call.book.decimalsOf(t.buy)));
    return a;
}

XmlAnswer TradeDesk::confirm(TransactionCall &call)
{
    // Fixed-term confirmations use 320903, the same code that readTrade checks before comparing
    // SELL_CUR_TYPE.
    const bool fixedTerm = call.txcode == QLatin1String("320903");
    TradeRequest t = readTrade(call, fixedTerm);
    const QString sign = call.nonEmpty(QStringLiteral("PT_SIGN_STR"));
    const QString contractNo = call.nonEmpty(QStringLiteral("CONTRACT_NO"));

    auto it = call.session->quotes.find(contractNo);
    // If the quote is gone but a contract with that number exists, the quote was already confirmed
    // (0410). Otherwise 0411 asks for a new quote.
    if (it == call.session->quotes.end()) {
        if (call.book.contract(contractNo))
            call.refuse(QStringLiteral("0410"), QStringLiteral("该报价已成交，不能重复提交"));
        call.refuse(QStringLiteral("0411"), QStringLiteral("报价不存在，请重新询价"));
    }
    const Quote q = *it;
    if (q.sign != sign)
        call.refuse(QStringLiteral("0412"), QStringLiteral("报价签名不符"));
    // Age is measured from the issue time. With quoteValidMs at 30000, a quote 30000 ms old passes
    // and one 30001 ms old is refused.
    if (q.issued.msecsTo(call.now) > call.book.settings.quoteValidMs)
        call.refuse(QStringLiteral("0413"), QStringLiteral("报价已过期，请重新询价"));
    // Every trade term is compared with the stored quote, including the product and the fixed-term
    // flag, which are not part of the signed text.
    if (q.fixedTerm != fixedTerm || q.accountNo != t.card->accountNo || q.subAcc != t.subAcc
        || q.sell != t.sell || q.buy != t.buy || q.billFlag != t.billFlag || q.transDir != t.transDir
        || q.amount != t.amount || q.productId != t.productId)
        call.refuse(QStringLiteral("0414"), QStringLiteral("确认信息与报价不符"));

    // The amounts are recomputed at the quoted rate and cover is checked again, because the
    // balance may have changed since the quote.
    const Pricing::Conversion c = Pricing::convert(call.book, *t.pair, t.sell, t.buy, t.transDir, t.amount, q.rate);
    checkCovered(call, *t.sellSub, c.sellAmount);

    // Every check has passed: deal.
    Contract deal = newContract(call, t, ContractKind::InstantDeal);
    // Replaces the fresh number drawn by newContract with the quote's number.
    deal.contractNo = contractNo;
    deal.sellAmount = c.sellAmount;
    deal.buyAmount = c.buyAmount;
    deal.dealRate = q.rate;
    deal.dealt = call.now;
    deal.status = QString::fromLatin1(Contract::kDealt);
    Ledger::post(*t.sellSub, -c.sellAmount, QStringLiteral("外汇买卖"), call.now);
    t.sellSub = nullptr; // the buy side may add a sub-account
    Ledger::post(Ledger::buyTarget(call.book, *t.card, deal), c.buyAmount, QStringLiteral("外汇买卖"), call.now);
    // The quote is removed only after the contract is stored, so a resubmission finds the contract
    // and gets 0410.
    call.book.contracts.append(deal);
    call.session->quotes.remove(contractNo);

    XmlAnswer a;
    XmlElement &r = a.add(QStringLiteral("RESULTMSG"));
    // The demand and fixed-term answers use different tag spellings, CONTRCTNO and CONTRACTNO, and
    // both are kept as written.
    r.add(fixedTerm ? QStringLiteral("CONTRACTNO") : QStringLiteral("CONTRCTNO"), contractNo);
    r.add(QStringLiteral("BUY_CUR"), amountWithName(call.book, c.buyAmount, t.buy));
    r.add(QStringLiteral("SALE_CUR"), amountWithName(call.book, c.sellAmount, t.sell));
    r.add(QStringLiteral("RATIO"), q.rate.toFixed(4));
    r.add(QStringLiteral("TRANSTIME"), call.now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    return a;
}

XmlAnswer TradeDesk::placeOrder(TransactionCall &call)
{
    const bool fixedTerm = call.txcode == QLatin1String("321002");
    const TradeRequest t = readTrade(call, fixedTerm);
    // A zero rate stands for one not given, and checkOrderRates treats it that way.
    const FixedAmount profit = call.rate(QStringLiteral("QUOTEPRICE"), true);
    const FixedAmount loss = call.rate(QStringLiteral("SHUTRATE"), true);
    // Valid days are bounded by 1 and maxOrderDays through the call's integer reader.
    const int days = call.integer(QStringLiteral("VLAIDDAY"), 1, call.book.settings.maxOrderDays);
    checkOrderRates(call, t, profit, loss);

    // The money held: the amount sold, or for an amount bought what the
    // least favourable of the order's rates would cost.
    FixedAmount held = t.amount;
    // Example: for a fixed amount bought, if the take-profit rate would need 7,050 sold and the
    // stop-loss rate 7,150, then 7,150 is held. A zero rate is skipped, so with only one rate set,
    // only its cost is held.
    if (t.transDir == QLatin1String("0")) {
        held = {};
        for (FixedAmount r : {profit, loss})
            if (!r.isZero())
                held = qMax(held, Pricing::convert(call.book, *t.pair, t.sell, t.buy, t.transDir, t.amount, r).sellAmount);
    }
    checkCovered(call, *t.sellSub, held);

    Contract order = newContract(call, t, ContractKind::Order);
    order.status = QString::fromLatin1(Contract::kOpen);
    (t.transDir == QLatin1String("0") ? order.buyAmount : order.sellAmount) = t.amount;
    order.quotePrice = profit;
    order.shutRate = loss;
    order.validDays = days;
    // The order day counts as day one: 1 day ends today, and 5 days ends four days from now.
    order.lastDay = call.now.date().addDays(days - 1);
    order.frozen = held;
    // The sub-account's frozen sum and the order's frozen field rise by the same amount, so both
    // record what this order holds.
    t.sellSub->frozen += held;
    call.book.contracts.append(order);

    XmlAnswer a;
    XmlElement &r = a.add(QStringLiteral("RESULTMSG"));
    r.add(fixedTerm ? QStringLiteral("CONTRACTNO") : QStringLiteral("CONTRCTNO"), order.contractNo);
    r.add(QStringLiteral("ENDDATE"), order.lastDay.toString(QStringLiteral("yyyy/MM/dd")));
    return a;
}

XmlAnswer TradeDesk::appendOrder(TransactionCall &call)
{
    // Fixed-term appended orders arrive as 321204.
    const bool fixedTerm = call.txcode == QLatin1String("321204");
    CardAccount &card = call.card();
    call.checkBranch(card);
    call.checkForexCard(card);
    if (fixedTerm)
        checkFixedTermOffered(call, card);
    if (!call.rules(card).appendedOrders)
        call.refuse(QStringLiteral("0700"), QStringLiteral("本分行无追加挂单业务"));
    call.checkTradePassword();

    const QString parentNo = call.nonEmpty(QStringLiteral("CONTRACT_NO1"));
    // NETBANKNO must repeat CONTRACT_NO1.
    if (call.text(QStringLiteral("NETBANKNO")) != parentNo)
        call.refuseValue(QStringLiteral("NETBANKNO"));
    Contract *parent = call.book.contract(parentNo);
    // A missing contract, the wrong kind, owner or account, or a fixed-term mismatch all give the
    // same 0701.
    if (!parent || parent->kind != ContractKind::Order || parent->userId != call.customer->userId
        || parent->accountNo != card.accountNo || parent->fixedTerm != fixedTerm)
        call.refuse(QStringLiteral("0701"), QStringLiteral("原委托合同不存在"));
    if (parent->status != QLatin1String(Contract::kOpen))
        call.refuse(QStringLiteral("0702"), QStringLiteral("该合同不能追加挂单"));
    // A parent may have only one open appended order. A child that is no longer open does not
    // block a new one, and parent->child is overwritten below.
    if (const Contract *old = call.book.contract(parent->child); old && old->isOpen())
        call.refuse(QStringLiteral("0703"), QStringLiteral("该合同已有追加挂单"));
    if (call.currencyCode(QStringLiteral("BUY_CUR_TYPE")) != parent->sellCurrency)
        call.refuse(QStringLiteral("0704"), QStringLiteral("追加挂单的买入币种必须是原委托的卖出币种"));
    QString productId;
    if (fixedTerm) {
        productId = call.nonEmpty(QStringLiteral("PROID"));
        if (!call.book.product(productId))
            call.refuse(QStringLiteral("0504"), QStringLiteral("存期不正确"));
    }
    // The fixed-term appended order names its rates the other way round:
    // QUOTEPRICE carries the stop-loss and SHUTRATE the take-profit.
    const FixedAmount profit = call.rate(fixedTerm ? QStringLiteral("SHUTRATE") : QStringLiteral("QUOTEPRICE"), true);
    const FixedAmount loss = call.rate(fixedTerm ? QStringLiteral("QUOTEPRICE") : QStringLiteral("SHUTRATE"), true);
    if (profit.isZero() && loss.isZero())
        call.refuse(QStringLiteral("0600"), QStringLiteral("获利汇率和止损汇率不能同时为空"));
    const int days = call.integer(QStringLiteral("VLAIDDAY"), 1, call.book.settings.maxOrderDays);

    // The child is built field by field because its currencies are the parent's reversed and it
    // has no sub-account sign. It records no amount and freezes nothing, and its direction is
    // fixed at "1".
    Contract child;
    child.contractNo = call.book.newContractNo(call.now);
    child.businessNo = call.book.businessNumber(card, child.contractNo);
    child.kind = ContractKind::AppendedOrder;
    child.userId = call.customer->userId;
    child.accountNo = card.accountNo;
    child.sellCurrency = parent->buyCurrency;
    child.buyCurrency = parent->sellCurrency;
    child.billFlag = parent->billFlag;
    child.transDir = QStringLiteral("1");
    child.quotePrice = profit;
    child.shutRate = loss;
    child.validDays = days;
    child.lastDay = call.now.date().addDays(days - 1);
    child.placed = call.now;
    child.status = QString::fromLatin1(Contract::kOpenAppended);
    child.parent = parentNo;
    child.fixedTerm = fixedTerm;
    child.productId = productId;
    // The link runs both ways: parent->child here and child.parent above.
    parent->child = child.contractNo;
    call.book.contracts.append(child);

    XmlAnswer a;
    XmlElement &r = a.add(QStringLiteral("RESULTMSG"));
    r.add(QStringLiteral("NEWCONTRACTNO"), child.contractNo);
    r.add(QStringLiteral("CONTRACTNO1"), parentNo);
    return a;
}

XmlAnswer TradeDesk::cancelOrder(TransactionCall &call)
{
    CardAccount &card = call.card();
    call.checkBranch(card);
    // Only the branch is checked here; the forex-card check that the trade entry points run is
    // not.
    call.checkTradePassword(kCancelPlaceholder);
    const QString no = call.nonEmpty(QStringLiteral("CONTRACT_NO"));
    Contract *order = call.book.contract(no);
    // Instant deals cannot be cancelled. An order or appended order of this customer and account
    // can be, while it is still open.
    if (!order || order->kind == ContractKind::InstantDeal || order->userId != call.customer->userId
        || order->accountNo != card.accountNo)
        call.refuse(QStringLiteral("0800"), QStringLiteral("委托合同不存在"));
    if (!order->isOpen())
        call.refuse(QStringLiteral("0801"), QStringLiteral("该合同已成交、撤销或失效，不能撤单"));
    Ledger::closeOrder(call.book, *order, QString::fromLatin1(Contract::kCancelled));

    XmlAnswer a;
    XmlElement &r = a.add(QStringLiteral("RESULTMSG"));
    r.add(QStringLiteral("CONTRACTNO"), no);
    // The status is read after closeOrder, so the answer reports the state that the close left.
    r.add(QStringLiteral("STATUSCODE"), order->status);
    return a;
}
