#pragma once
// The finance calculator window: a borderless window around a web view
// that shows one of the client's local calculator pages. The page steers
// the window by navigating to "EXIT", "MINI" or "X<dx>Y<dy>"; every other
// navigation stays among the calculator pages, and web addresses open in
// the system browser (the window has no address bar). The window sizes
// itself to the page and stays centred on its screen.

#include <QUrl>
#include <QWidget>
#include <functional>

class QWebEngineView;

class TFormEG : public QWidget
{
    Q_OBJECT
public:
    explicit TFormEG(QWidget *parent = nullptr);
    ~TFormEG() override;

    // The folder of the calculator pages: ProgramDir + FinanceCalculator/html.
    static QString PagesDir();
    // Opens web addresses outside the client; tests replace it.
    static inline std::function<void(const QUrl &)> OpenExternal;

    // Loads a page (path relative to the program folder, "\" or "/"). A
    // missing page shows a short notice with a close link instead.
    void OpenPage(const QString &relativePath);

    QWebEngineView *WBCaculator = nullptr;

signals:
    // The page finished loading and the window took its size.
    void pageReady(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class CalculatorPage;
    void command(const QUrl &url, bool *accept);
    void fitToPage(bool ok);
    void centre();

    bool m_noticePending = false;
};

// Opens a further calculator window on `relativePath` (windows are not
// reused) and returns it.
TFormEG *OpenCalculatorPage(const QString &relativePath);
