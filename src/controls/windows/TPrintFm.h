#pragma once
// The print window: a maximised preview of a grid's report under the title
// strip "打印预览" (with "×" to close) and a button strip with "打印",
// "保存PDF", the zoom and the page buttons. "打印" goes through the
// system's print dialog; "保存PDF" writes the report as a PDF file, which
// works without any printer installed.
//
// PrintGrid(grid, type, context) is what the print buttons of the grids
// call (through PrintHook in the client).

#include "controls/core/ReportContext.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAbstractItemView;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QToolButton;

namespace Report {
class ReportDocument;
}

class TPrintFm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintFm(std::unique_ptr<Report::ReportDocument> report, QWidget *parent = nullptr);
    ~TPrintFm() override;

    // What asks the customer; empty: the system's dialogs (none when the
    // program runs unattended). Tests replace them.
    struct Hooks {
        // The print dialog on the printer; true to print.
        std::function<bool(QPrinter &printer, QWidget *parent)> choosePrinter;
        // The PDF file to write; empty to cancel.
        std::function<QString(QWidget *parent, const QString &suggested)> choosePdfFile;
        // Called with the window once it shows the finished preview (tests
        // and the tour look at it, and may close it).
        std::function<void(TPrintFm *)> shown;
    };
    static Hooks &hooks();

    Report::ReportDocument &Document() { return *m_report; }

    // "打印".
    void Print();
    // "保存PDF".
    void SaveAsPdf();
    // Writes the report to a PDF file; false (after telling the customer)
    // when it could not be written.
    bool SavePdf(const QString &file);

    // The preview's current page (from 1) and its page count.
    int CurrentPage() const;
    int PageCount() const;

    QWidget *PnlTitle = nullptr;
    QLabel *LabTitle = nullptr;
    QToolButton *BtnClose = nullptr;
    QWidget *PnlButtons = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnSavePdf = nullptr;
    QPushButton *BtnZoomIn = nullptr;
    QPushButton *BtnZoomOut = nullptr;
    QPushButton *BtnFitWidth = nullptr;
    QPushButton *BtnFitPage = nullptr;
    QPushButton *BtnPrevPage = nullptr;
    QPushButton *BtnNextPage = nullptr;
    QLabel *LabPage = nullptr;
    QPrintPreviewWidget *Preview = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPageNumber();

    std::unique_ptr<Report::ReportDocument> m_report;
    std::unique_ptr<QPrinter> m_previewPrinter;
    bool m_announced = false;
};

// Shows the report of type 1 to 5 of a grid in the print window, modally,
// and destroys the window when it closes. Another type does nothing.
void PrintGrid(QAbstractItemView *grid, int type, const ReportContext &context = {});
