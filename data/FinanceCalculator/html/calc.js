// The finance calculator pages' script: the formulas (the same as the
// client's own, held to the same table of cases), the data files written by
// the client (../Data/ExchangeRate.xml and ../Data/ForeignSaveRate.xml),
// the window's title bar and the five pages.
//
// The window is steered by navigating to "EXIT", "MINI" and "X<dx>Y<dy>".
// Each page sets data-state on its body: "loading", then "ready" or
// "nodata".
var Calc = (function () {
  "use strict";

  // ---- numbers -----------------------------------------------------------
  function round15(v) {
    if (!isFinite(v) || v === 0) return v === 0 ? 0 : v;
    return parseFloat(v.toPrecision(15));
  }

  // `value` rounded half away from zero to `decimals` places, decided on
  // its 15-digit decimal form.
  function toText(value, decimals) {
    if (!isFinite(value)) return "0";
    decimals = Math.max(0, Math.min(20, decimals));
    var neg = value < 0;
    var sci = Math.abs(value).toExponential(14);
    var e = sci.indexOf("e");
    var mant = sci.charAt(0) + sci.substring(2, e);
    var exp = parseInt(sci.substring(e + 1), 10);
    var digits;
    if (exp >= 0) {
      var whole = mant.substring(0, exp + 1);
      while (whole.length < exp + 1) whole += "0";
      digits = whole + "." + mant.substring(exp + 1);
    } else {
      digits = "0." + new Array(-exp).join("0") + mant;
    }
    var dot = digits.indexOf(".");
    while (digits.length < dot + decimals + 1) digits += "0";
    var keep = dot + decimals;
    var up = keep + 1 < digits.length && digits.charAt(keep + 1) >= "5";
    var kept = digits.substring(0, decimals > 0 ? keep + 1 : dot);
    if (up) {
      var arr = kept.split(""), i;
      for (i = arr.length - 1; i >= 0; --i) {
        if (arr[i] === ".") continue;
        if (arr[i] === "9") { arr[i] = "0"; } else { arr[i] = String.fromCharCode(arr[i].charCodeAt(0) + 1); break; }
      }
      kept = arr.join("");
      if (i < 0) kept = "1" + kept;
    }
    return neg && !/^[0.]*$/.test(kept) ? "-" + kept : kept;
  }

  function roundTo(v, decimals) { return parseFloat(toText(v, decimals)); }

  function grouped(plain) {
    var neg = plain.charAt(0) === "-", s = neg ? plain.substring(1) : plain;
    var dot = s.indexOf("."), whole = dot < 0 ? s : s.substring(0, dot), rest = dot < 0 ? "" : s.substring(dot);
    var out = "";
    while (whole.length > 3) { out = "," + whole.substring(whole.length - 3) + out; whole = whole.substring(0, whole.length - 3); }
    return (neg ? "-" : "") + whole + out + rest;
  }

  function money(v, decimals) { return grouped(toText(v, decimals)); }

  // A number typed by the customer: separators and blanks dropped; NaN
  // when it is not one.
  function readNumber(text) {
    var s = String(text).replace(/[,\s]/g, "");
    if (!/^-?\d+(\.\d*)?$|^-?\.\d+$/.test(s)) return NaN;
    return parseFloat(s);
  }

  // ---- dates (whole days since 1970-01-01, never the computer's zone) ----
  function dayNumber(y, m, d) { return Math.round(Date.UTC(y, m - 1, d) / 86400000); }

  function parseDate(text) {
    var m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(String(text));
    if (!m) return null;
    var y = +m[1], mo = +m[2], d = +m[3], n = dayNumber(y, mo, d), t = new Date(n * 86400000);
    if (t.getUTCFullYear() !== y || t.getUTCMonth() + 1 !== mo || t.getUTCDate() !== d) return null;
    return n;
  }

  function pad2(n) { return (n < 10 ? "0" : "") + n; }

  function formatDay(n) {
    var t = new Date(n * 86400000);
    return t.getUTCFullYear() + "-" + pad2(t.getUTCMonth() + 1) + "-" + pad2(t.getUTCDate());
  }

  // Months later, on the same day or the month's last one.
  function addMonths(n, months) {
    var t = new Date(n * 86400000);
    var y = t.getUTCFullYear(), m = t.getUTCMonth() + months, d = t.getUTCDate();
    y += Math.floor(m / 12);
    m = ((m % 12) + 12) % 12;
    var last = new Date(Date.UTC(y, m + 1, 0)).getUTCDate();
    return dayNumber(y, m + 1, Math.min(d, last));
  }

  // ---- formulas ------------------------------------------------------------
  // The interest tax in force from a date on.
  var taxPeriods = [
    [dayNumber(1900, 1, 1), 0], [dayNumber(1999, 11, 1), 0.20],
    [dayNumber(2007, 8, 15), 0.05], [dayNumber(2008, 10, 9), 0]
  ];

  function taxRateOn(day) {
    var rate = 0;
    for (var i = 0; i < taxPeriods.length; ++i) if (day >= taxPeriods[i][0]) rate = taxPeriods[i][1];
    return rate;
  }

  function taxedShare(start, days) {
    if (days <= 0) return 0;
    var end = start + days, weighted = 0;
    for (var i = 0; i < taxPeriods.length; ++i) {
      var from = Math.max(start, taxPeriods[i][0]);
      var to = i + 1 < taxPeriods.length ? Math.min(end, taxPeriods[i + 1][0]) : end;
      if (to > from) weighted += taxPeriods[i][1] * (to - from);
    }
    return weighted / days;
  }

  // A term deposit of `months` months from `start`, or with months 0 a
  // demand deposit from `start` to `end` (dates "yyyy-mm-dd").
  function savings(principal, ratePct, start, months, end, decimals) {
    var s = parseDate(start), r = { ok: false };
    if (!(principal >= 0) || !(ratePct >= 0) || s === null || !(months >= 0) || months > 1200) return r;
    var rate = ratePct / 100, interest, maturity;
    if (months > 0) {
      maturity = addMonths(s, months);
      interest = principal * rate * months / 12;
    } else {
      maturity = parseDate(end);
      if (maturity === null || maturity < s) return r;
      interest = principal * rate * (maturity - s) / 360;
    }
    r.days = maturity - s;
    r.maturity = formatDay(maturity);
    r.interest = roundTo(interest, decimals);
    r.tax = roundTo(round15(interest * taxedShare(s, r.days)), decimals);
    r.net = roundTo(r.interest - r.tax, decimals);
    r.total = roundTo(principal + r.net, decimals);
    r.ok = true;
    return r;
  }

  function loan(principal, ratePct, months, equalPrincipal, decimals) {
    var r = { ok: false, payments: [] };
    if (!(principal > 0) || !(ratePct >= 0) || !(months >= 1) || months > 600 || months !== Math.floor(months)) return r;
    var i = ratePct / 100 / 12, total = 0, k;
    if (!equalPrincipal) {
      var payment = i === 0 ? principal / months
                            : principal * i * Math.pow(1 + i, months) / (Math.pow(1 + i, months) - 1);
      var rounded = roundTo(payment, decimals);
      for (k = 0; k < months; ++k) r.payments.push(rounded);
      total = round15(payment * months);
    } else {
      var part = principal / months;
      for (k = 0; k < months; ++k) {
        var p = part + (principal - part * k) * i;
        r.payments.push(roundTo(p, decimals));
        total += p;
      }
      total = round15(total);
    }
    r.totalPayment = roundTo(total, decimals);
    r.totalInterest = roundTo(total - principal, decimals);
    r.ok = true;
    return r;
  }

  // Quotes per `unit` units in renminbi; null stands for renminbi itself.
  function exchange(amount, from, to, cash, decimals) {
    if (!(amount >= 0)) return null;
    var rmb = amount;
    if (from) {
      var price = cash ? from.cashBuy : from.buy;
      if (!(price > 0) || !(from.unit > 0)) return null;
      rmb = amount * price / from.unit;
    }
    var out = rmb;
    if (to) {
      if (!(to.sell > 0) || !(to.unit > 0)) return null;
      out = rmb * to.unit / to.sell;
    }
    return roundTo(round15(out), decimals);
  }

  // ---- data files ----------------------------------------------------------
  function loadXml(name, done) {
    var finished = false;
    function finish(doc) { if (!finished) { finished = true; done(doc); } }
    var xhr = new XMLHttpRequest();
    try {
      xhr.open("GET", "../Data/" + name, true);
      xhr.onreadystatechange = function () {
        if (xhr.readyState !== 4) return;
        var doc = null;
        try {
          doc = xhr.responseXML;
          if ((!doc || !doc.documentElement) && xhr.responseText) doc = new DOMParser().parseFromString(xhr.responseText, "text/xml");
        } catch (e) { doc = null; }
        if (!doc || !doc.documentElement || doc.getElementsByTagName("parsererror").length) doc = null;
        finish(doc);
      };
      xhr.send(null);
    } catch (e) { finish(null); }
  }

  function num(el, name) { var v = parseFloat(el.getAttribute(name)); return isFinite(v) ? v : 0; }

  function readRates(doc) {
    var out = [];
    if (!doc || doc.documentElement.nodeName !== "ExchangeRates") return out;
    var list = doc.getElementsByTagName("Rate");
    for (var i = 0; i < list.length; ++i) {
      var el = list[i], q = { code: el.getAttribute("code") || "", name: el.getAttribute("name") || "",
        unit: num(el, "unit") || 100, buy: num(el, "buy"), cashBuy: num(el, "cashBuy"), sell: num(el, "sell"),
        cashSell: num(el, "cashSell") };
      if (q.code && q.name && q.buy > 0 && q.sell > 0) out.push(q);
    }
    return out;
  }

  function readSaveRates(doc) {
    var out = [];
    if (!doc || doc.documentElement.nodeName !== "SaveRates") return out;
    var list = doc.getElementsByTagName("Currency");
    for (var i = 0; i < list.length; ++i) {
      var c = { code: list[i].getAttribute("code") || "", name: list[i].getAttribute("name") || "", rates: [] };
      var rates = list[i].getElementsByTagName("Rate");
      for (var j = 0; j < rates.length; ++j) {
        var months = parseInt(rates[j].getAttribute("months"), 10), rate = parseFloat(rates[j].getAttribute("rate"));
        if (months >= 0 && rate >= 0) c.rates.push({ months: months, term: rates[j].getAttribute("term") || "", rate: rate });
      }
      if (c.code && c.name && c.rates.length) out.push(c);
    }
    return out;
  }

  // ---- the window's frame --------------------------------------------------
  function $(id) { return document.getElementById(id); }

  function setState(state) { document.body.setAttribute("data-state", state); }

  function frame() {
    var bar = $("title");
    if (!bar) return;
    var drag = null;
    bar.onmousedown = function (e) {
      if (e.target && e.target.tagName === "A") return;
      drag = { x: e.screenX, y: e.screenY };
      e.preventDefault();
    };
    document.onmousemove = function (e) {
      if (!drag) return;
      var dx = e.screenX - drag.x, dy = e.screenY - drag.y;
      if (dx || dy) { drag = { x: e.screenX, y: e.screenY }; location.href = "X" + dx + "Y" + dy; }
    };
    document.onmouseup = function () { drag = null; };
    $("btnMini").onclick = function () { location.href = "MINI"; return false; };
    $("btnExit").onclick = function () { location.href = "EXIT"; return false; };
  }

  function noData(id, text) {
    var el = $(id);
    if (el) el.innerHTML = "<div class=\"nodata\">" + (text || "暂无数据") + "</div>";
    setState("nodata");
  }

  function option(select, value, text) {
    var o = document.createElement("option");
    o.value = value;
    o.appendChild(document.createTextNode(text));
    select.appendChild(o);
  }

  function escapeHtml(s) {
    return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  }

  function show(id, text) { var el = $(id); if (el) el.innerHTML = escapeHtml(text); }

  function decimalsOf(code) { return code === "27" ? 0 : 2; }

  function today() {
    var t = new Date();
    return t.getFullYear() + "-" + pad2(t.getMonth() + 1) + "-" + pad2(t.getDate());
  }

  // ---- the pages -----------------------------------------------------------
  function initSaving() {
    frame();
    setState("loading");
    $("start").value = today();
    loadXml("ForeignSaveRate.xml", function (doc) {
      var currencies = readSaveRates(doc);
      if (!currencies.length) { noData("form"); return; }
      var cur = $("currency"), term = $("term");
      for (var i = 0; i < currencies.length; ++i) option(cur, i, currencies[i].name);
      function fillTerms() {
        var c = currencies[cur.value];
        term.innerHTML = "";
        for (var j = 0; j < c.rates.length; ++j) option(term, j, c.rates[j].term);
        fillRate();
      }
      function fillRate() {
        var c = currencies[cur.value], r = c.rates[term.value];
        $("rate").value = r ? toText(r.rate, 2) : "";
        $("endRow").style.display = r && r.months === 0 ? "" : "none";
      }
      cur.onchange = fillTerms;
      term.onchange = fillRate;
      fillTerms();
      $("btnCalc").onclick = function () {
        var c = currencies[cur.value], r = c.rates[term.value], d = decimalsOf(c.code);
        var res = savings(readNumber($("amount").value), readNumber($("rate").value), $("start").value,
                          r ? r.months : 0, $("end").value, d);
        if (!res.ok) { show("result", "请检查输入的金额、利率和日期"); return; }
        show("maturity", res.maturity);
        show("interest", money(res.interest, d));
        show("tax", money(res.tax, d));
        show("net", money(res.net, d));
        show("total", money(res.total, d));
        show("result", "");
      };
      setState("ready");
    });
  }

  function initExchange() {
    frame();
    setState("loading");
    loadXml("ExchangeRate.xml", function (doc) {
      var quotes = readRates(doc);
      if (!quotes.length) { noData("form"); return; }
      var from = $("from"), to = $("to");
      option(from, -1, "人民币");
      option(to, -1, "人民币");
      for (var i = 0; i < quotes.length; ++i) { option(from, i, quotes[i].name); option(to, i, quotes[i].name); }
      from.value = "0";
      to.value = "-1";
      $("btnCalc").onclick = function () {
        var a = from.value < 0 ? null : quotes[from.value], b = to.value < 0 ? null : quotes[to.value];
        var d = b ? decimalsOf(b.code) : 2;
        var v = exchange(readNumber($("amount").value), a, b, $("cash").checked, d);
        if (v === null) { show("result", "请检查输入的金额"); show("converted", ""); return; }
        show("converted", money(v, d));
        show("result", "");
      };
      setState("ready");
    });
  }

  function initLoan() {
    frame();
    $("btnCalc").onclick = function () {
      var res = loan(readNumber($("amount").value), readNumber($("rate").value), readNumber($("months").value),
                     $("equalPrincipal").checked, 2);
      if (!res.ok) { show("result", "请检查输入的金额、期限和利率"); return; }
      var first = res.payments[0], last = res.payments[res.payments.length - 1];
      show("payment", first === last ? money(first, 2) : money(first, 2) + " → " + money(last, 2));
      show("totalInterest", money(res.totalInterest, 2));
      show("totalPayment", money(res.totalPayment, 2));
      show("result", "");
    };
    setState("ready");
  }

  function initQuotes() {
    frame();
    setState("loading");
    loadXml("ExchangeRate.xml", function (doc) {
      var quotes = readRates(doc);
      if (!quotes.length) { noData("table"); return; }
      var html = "<table><tr><th>币种</th><th>现汇买入价</th><th>现钞买入价</th><th>卖出价</th></tr>";
      for (var i = 0; i < quotes.length; ++i)
        html += "<tr><td>" + escapeHtml(quotes[i].name) + "</td><td>" + toText(quotes[i].buy, 2) + "</td><td>" +
                toText(quotes[i].cashBuy, 2) + "</td><td>" + toText(quotes[i].sell, 2) + "</td></tr>";
      html += "</table><div class=\"note\">每100外币折合人民币 " + escapeHtml(doc.documentElement.getAttribute("time") || "") + "</div>";
      $("table").innerHTML = html;
      setState("ready");
    });
  }

  function initSaveRates() {
    frame();
    setState("loading");
    loadXml("ForeignSaveRate.xml", function (doc) {
      var currencies = readSaveRates(doc);
      if (!currencies.length) { noData("table"); return; }
      var terms = currencies[0].rates, html = "<table><tr><th>币种</th>";
      for (var j = 0; j < terms.length; ++j) html += "<th>" + escapeHtml(terms[j].term) + "</th>";
      html += "</tr>";
      for (var i = 0; i < currencies.length; ++i) {
        html += "<tr><td>" + escapeHtml(currencies[i].name) + "</td>";
        for (j = 0; j < terms.length; ++j) {
          var r = currencies[i].rates[j];
          html += "<td>" + (r ? toText(r.rate, 2) : "-") + "</td>";
        }
        html += "</tr>";
      }
      html += "</table><div class=\"note\">年利率(%) " + escapeHtml(doc.documentElement.getAttribute("date") || "") + "</div>";
      $("table").innerHTML = html;
      setState("ready");
    });
  }

  return {
    round15: round15, toText: toText, roundTo: roundTo, grouped: grouped, readNumber: readNumber,
    taxRateOn: function (text) { var n = parseDate(text); return n === null ? null : taxRateOn(n); },
    savings: savings, loan: loan, exchange: exchange, readRates: readRates, readSaveRates: readSaveRates,
    initSaving: initSaving, initExchange: initExchange, initLoan: initLoan, initQuotes: initQuotes,
    initSaveRates: initSaveRates
  };
})();
