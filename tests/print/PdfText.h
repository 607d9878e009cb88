#pragma once
// The text of a PDF file, page by page, as pdftotext (poppler-utils) reads
// it: what a customer would find in the printed report.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The pages' texts; empty (with a test failure) when pdftotext cannot read
// the file. `layout` keeps the columns of a line on one line.
inline QStringList PdfPages(const QString &file, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << file << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext is missing (poppler-utils; scripts/install-deps installs it)";
        return {};
    }
    p.waitForFinished(120000);
    if (p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << file.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text ends with a form feed after the last page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// How often `needle` occurs in `text`.
inline int Occurrences(const QString &text, const QString &needle)
{
    return int(text.count(needle));
}

// Whether the page holds the text, white space aside (pdftotext drops the
// blanks between Chinese characters and digits).
inline bool HasText(const QString &page, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(page).remove(blanks).contains(QString(text).remove(blanks));
}
