/*
 * Implements the print preview dialog around one ReportDocument that it owns. A
 * QPrintPreviewWidget draws through a high-resolution preview printer set to the report's page
 * layout and asks the report to render whenever it repaints, while printing and PDF saving each
 * render the same report onto a fresh QPrinter. The questions put to the user, the printer and the
 * PDF file name, go through the static Hooks when they are set and otherwise through the system
 * dialogs, which are skipped when Msg::unattended() holds. PrintGrid builds a grid's report, runs
 * the dialog modally on its own stack frame, and turns any std::exception into a warning.
 */
#include "TPrintFm.h"

#include "GridReport.h"
#include "controls/core/ReportDocument.h"
#include "platform/core/Formats.h"
#include "platform/core/MessageBoxes.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns false without showing anything when unattended, so Print then stops before rendering.
bool systemPrintDialog(QPrinter &printer, QWidget *parent)
{
    if (Msg::unattended())
        return false;
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    return dlg.exec() == QDialog::Accepted;
}

// An empty name when unattended makes SaveAsPdf stop before writing.
QString systemPdfFile(QWidget *parent, const QString &suggested)
{
    if (Msg::unattended())
        return {};
    return QFileDialog::getSaveFileName(parent, QStringLiteral("保存为PDF"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

// Tab focus only, so clicking a strip button does not take the focus from the preview.
QPushButton *stripButton(const QString &text, const QString &name, QWidget *parent, QHBoxLayout *row)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::TabFocus);
    row->addWidget(b);
    return b;
}

} // namespace

// One function-local static shared by every print window for the program's lifetime; setting a
// member changes the behaviour of all later windows.
TPrintFm::Hooks &TPrintFm::hooks()
{
    static Hooks h;
    return h;
}

// Laid out top to bottom as title strip, button strip, then the preview taking all spare height
// with stretch 1.
TPrintFm::TPrintFm(std::unique_ptr<Report::ReportDocument> report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_previewPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("TPrintFm"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Frameless, so the title strip with its own close button stands in for the system title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PnlTitle = new QWidget(this);
    PnlTitle->setObjectName(QStringLiteral("PnlTitle"));
    PnlTitle->setAttribute(Qt::WA_StyledBackground);
    PnlTitle->setStyleSheet(QStringLiteral("#PnlTitle{background:#3598D9;}"));
    auto *titleRow = new QHBoxLayout(PnlTitle);
    titleRow->setContentsMargins(10, 4, 4, 4);
    LabTitle = new QLabel(QStringLiteral("打印预览"), PnlTitle);
    LabTitle->setObjectName(QStringLiteral("LabTitle"));
    LabTitle->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    titleRow->addWidget(LabTitle);
    titleRow->addStretch(1);
    BtnClose = new QToolButton(PnlTitle);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setText(QStringLiteral("×"));
    BtnClose->setAutoRaise(true);
    BtnClose->setStyleSheet(QStringLiteral("QToolButton{color:white;font-weight:bold;border:0;padding:0 8px;}"));
    titleRow->addWidget(BtnClose);
    layout->addWidget(PnlTitle);

    PnlButtons = new QWidget(this);
    PnlButtons->setObjectName(QStringLiteral("PnlButtons"));
    PnlButtons->setAttribute(Qt::WA_StyledBackground);
    PnlButtons->setStyleSheet(QStringLiteral("#PnlButtons{background:#E1E1E1;}"));
    auto *buttons = new QHBoxLayout(PnlButtons);
    buttons->setContentsMargins(8, 4, 8, 4);
    BtnPrint = stripButton(QStringLiteral("打印"), QStringLiteral("BtnPrint"), PnlButtons, buttons);
    BtnSavePdf = stripButton(QStringLiteral("保存PDF"), QStringLiteral("BtnSavePdf"), PnlButtons, buttons);
    buttons->addSpacing(16);
    BtnZoomIn = stripButton(QStringLiteral("放大"), QStringLiteral("BtnZoomIn"), PnlButtons, buttons);
    BtnZoomOut = stripButton(QStringLiteral("缩小"), QStringLiteral("BtnZoomOut"), PnlButtons, buttons);
    BtnFitWidth = stripButton(QStringLiteral("页宽"), QStringLiteral("BtnFitWidth"), PnlButtons, buttons);
    BtnFitPage = stripButton(QStringLiteral("整页"), QStringLiteral("BtnFitPage"), PnlButtons, buttons);
    buttons->addSpacing(16);
    BtnPrevPage = stripButton(QStringLiteral("上一页"), QStringLiteral("BtnPrevPage"), PnlButtons, buttons);
    BtnNextPage = stripButton(QStringLiteral("下一页"), QStringLiteral("BtnNextPage"), PnlButtons, buttons);
    LabPage = new QLabel(PnlButtons);
    LabPage->setObjectName(QStringLiteral("LabPage"));
    buttons->addWidget(LabPage);
    buttons->addStretch(1);
    layout->addWidget(PnlButtons);

    // The preview printer gets the report's layout and name before the preview widget is created
    // on it.
    m_previewPrinter->setPageLayout(m_report->pageLayout());
    m_previewPrinter->setDocName(m_report->title());
    Preview = new QPrintPreviewWidget(m_previewPrinter.get(), this);
    Preview->setObjectName(QStringLiteral("Preview"));
    layout->addWidget(Preview, 1);
    // Each repaint of the preview renders the whole report again onto the printer the widget
    // passes.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        m_report->render(printer);
    });
    // The page label follows every change of the preview's pages.
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &TPrintFm::showPageNumber);

    connect(BtnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(BtnPrint, &QPushButton::clicked, this, &TPrintFm::Print);
    connect(BtnSavePdf, &QPushButton::clicked, this, &TPrintFm::SaveAsPdf);
    connect(BtnZoomIn, &QPushButton::clicked, Preview, [this] { Preview->zoomIn(); });
    connect(BtnZoomOut, &QPushButton::clicked, Preview, [this] { Preview->zoomOut(); });
    connect(BtnFitWidth, &QPushButton::clicked, Preview, &QPrintPreviewWidget::fitToWidth);
    connect(BtnFitPage, &QPushButton::clicked, Preview, &QPrintPreviewWidget::fitInView);
    // Pages count from 1, so on page 3 this asks for page 2.
    connect(BtnPrevPage, &QPushButton::clicked, Preview, [this] { Preview->setCurrentPage(CurrentPage() - 1); });
    connect(BtnNextPage, &QPushButton::clicked, Preview, [this] { Preview->setCurrentPage(CurrentPage() + 1); });
    resize(1000, 720);
}

TPrintFm::~TPrintFm() = default;

int TPrintFm::CurrentPage() const
{
    return Preview->currentPage();
}

int TPrintFm::PageCount() const
{
    return Preview->pageCount();
}

void TPrintFm::showPageNumber()
{
    // The report builds the text from the current page and the count, for example page 2 of 5.
    LabPage->setText(Report::ReportDocument::PageNumberText(CurrentPage(), PageCount()));
}

void TPrintFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show schedules this; later shows after a hide only pass the event on.
    if (m_announced)
        return;
    m_announced = true;
    // The preview lays its pages out as it is first shown.
    QTimer::singleShot(0, this, [this] {
        showPageNumber();
        if (hooks().shown)
            hooks().shown(this);
    });
}

void TPrintFm::Print()
{
    // A printer of its own, separate from the preview's, so the dialog's choices reach the preview
    // only through the comparison below.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report->pageLayout());
    printer.setDocName(m_report->title());
    // The hook replaces the dialog when set; both take the printer by reference and may change its
    // settings.
    const auto &choose = hooks().choosePrinter ? hooks().choosePrinter : systemPrintDialog;
    if (!choose(printer, this))
        return;
    // Counted before rendering so a repagination caused by the chosen paper can be seen
    // afterwards.
    const int pagesBefore = m_report->pageCount();
    const bool printed = m_report->render(&printer);
    // Paper or orientation changed in the dialog: the preview follows.
    if (m_report->pageCount() != pagesBefore || printer.pageLayout().fullRectPoints() != m_previewPrinter->pageLayout().fullRectPoints()) {
        m_previewPrinter->setPageLayout(printer.pageLayout());
        Preview->updatePreview();
    }
    // A failed render only warns; the preview window stays open.
    if (!printed)
        Msg::warning(QStringLiteral("报表没有打印出来：打印机无法使用。\n您可以用“保存PDF”把报表保存为文件。"),
                     QStringLiteral("打印"));
}

void TPrintFm::SaveAsPdf()
{
    // Suggested name: home directory, report title, an underscore and today's date as yyyyMMdd,
    // with the .pdf suffix.
    const QString suggested = QDir::home().filePath(
        m_report->title() + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
        QStringLiteral(".pdf"));
    const auto &choose = hooks().choosePdfFile ? hooks().choosePdfFile : systemPdfFile;
    QString file = choose(this, suggested);
    if (file.isEmpty())
        return;
    // Only a name with no suffix at all gets .pdf; one like report.txt is written under that name
    // as given.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    SavePdf(file);
}

bool TPrintFm::SavePdf(const QString &file)
{
    // Each save uses its own PDF printer set to the report's layout, so the preview's printer is
    // not involved.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(m_report->pageLayout());
    printer.setDocName(m_report->title());
    printer.setCreator(QStringLiteral("Ostrel"));
    // A failed write may leave an empty file behind: the size tells.
    const bool ok = m_report->render(&printer) && QFileInfo(file).size() > 0;
    if (!ok)
        Msg::warning(QStringLiteral("报表无法保存到文件：%1").arg(QDir::toNativeSeparators(file)),
                     QStringLiteral("保存PDF"));
    // SaveAsPdf ignores this result; the warning has already been shown by then.
    return ok;
}

void PrintGrid(QAbstractItemView *grid, int type, const ReportContext &context)
{
    // Called from the grids' print buttons: nothing may escape to them.
    try {
        // A null report ends here without any window.
        std::unique_ptr<Report::ReportDocument> report = Report::BuildReport(grid, type, context);
        if (!report)
            return;
        // The window lives on this stack frame, so it and the report it owns are destroyed as soon
        // as exec returns; its parent is the grid's top-level window, or none for a null grid.
        TPrintFm window(std::move(report), grid ? grid->window() : nullptr);
        window.setWindowState(Qt::WindowMaximized);
        window.exec();
    } catch (const std::exception &e) {
        // e.what() is a narrow string, read here as local 8-bit text.
        Msg::warning(QStringLiteral("报表无法打印：%1").arg(QString::fromLocal8Bit(e.what())), QStringLiteral("打印"));
    }
}
