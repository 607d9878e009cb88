/*
 * Builds the indices strip row and scrolls a pre-rendered picture of the index texts across it.
 * BuildStrip renders the items from IndexMarketList into StripPicture while holding IntlFeedLock.
 * StripTick, driven by the pace timer, moves StripOffset left and rebuilds the picture from the
 * right edge once it has passed fully off the left; StripWidget only paints the picture at
 * StripOffset. SetPlaying starts and stops the timer, and each path that finds an empty picture
 * stops it as well.
 */
#include "IndicesStrip.h"

#include "MainExtensions.h"
#include "model/SharedInstances.h"
#include "model/TBranchBankController.h"
#include "model/TMarketList.h"
#include "shell/core/MainWindowLogic.h"

#include <QHBoxLayout>
#include <QMutexLocker>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// The widget palette, the paint background and the picture's own fill share this dark green, so
// the picture's edges don't show against the strip.
const QColor kStripBackground(0, 0x40, 0);
constexpr int kStripHeight = 29;
constexpr int kStripStep = 10;

// The strip: the strip picture drawn at the strip's offset.
class StripWidget : public QWidget
{
public:
    StripWidget(const IndicesStrip *strip, QWidget *parent) : QWidget(parent), m_strip(strip)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kStripBackground);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kStripBackground);
        // The picture is centred vertically; a null picture leaves only the background.
        if (!m_strip->StripPicture.isNull())
            painter.drawPixmap(m_strip->StripOffset, (height() - m_strip->StripPicture.height()) / 2,
                               m_strip->StripPicture);
    }

private:
    const IndicesStrip *m_strip;
};

} // namespace

IndicesStrip::IndicesStrip(QTimer *pace, QWidget *parent) : QObject(parent), m_pace(pace)
{
    pnlCustomIndices = new QWidget(parent);
    pnlCustomIndices->setObjectName(QStringLiteral("pnlCustomIndices"));
    pnlCustomIndices->setFixedHeight(kStripHeight);
    auto *row = new QHBoxLayout(pnlCustomIndices);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    PnlZS = new StripWidget(this, pnlCustomIndices);
    PnlZS->setObjectName(QStringLiteral("PnlZS"));
    row->addWidget(PnlZS, 1);
    BtnCustomZS = new QToolButton(pnlCustomIndices);
    BtnCustomZS->setObjectName(QStringLiteral("BtnCustomZS"));
    BtnCustomZS->setText(QStringLiteral("设"));
    BtnCustomZS->setToolTip(QStringLiteral("设置"));
    BtnViewZS = new QToolButton(pnlCustomIndices);
    BtnViewZS->setObjectName(QStringLiteral("BtnViewZS"));
    BtnViewZS->setText(QStringLiteral("全"));
    BtnViewZS->setToolTip(QStringLiteral("查看全部"));
    btnPlay = new QToolButton(pnlCustomIndices);
    btnPlay->setObjectName(QStringLiteral("btnPlay"));
    btnPlay->setIcon(btnPlay->style()->standardIcon(QStyle::SP_MediaPause));
    btnPlay->setToolTip(QStringLiteral("停止"));
    row->addWidget(BtnCustomZS);
    row->addWidget(BtnViewZS);
    row->addWidget(btnPlay);

    connect(m_pace, &QTimer::timeout, this, &IndicesStrip::StripTick);
    connect(btnPlay, &QToolButton::clicked, this, [this] { SetPlaying(!StripPlaying); });
    connect(BtnViewZS, &QToolButton::clicked, this, &IndicesStrip::viewAllRequested);
    connect(BtnCustomZS, &QToolButton::clicked, this, [this] {
        const auto &ext = MainExtensions::Current();
        // A stopped strip stays stopped; it shows the choice when started.
        if (ext.chooseIndices && ext.chooseIndices(pnlCustomIndices->window()) && StripPlaying)
            Start();
    });
}

void IndicesStrip::SetPlaying(bool playing)
{
    StripPlaying = playing;
    btnPlay->setToolTip(playing ? QStringLiteral("停止") : QStringLiteral("播放"));
    btnPlay->setIcon(btnPlay->style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    if (playing)
        m_pace->start();
    else
        m_pace->stop();
}

void IndicesStrip::RefreshPicture()
{
    // Only a picture that was empty before the rebuild is moved to the right edge; one that is
    // already scrolling keeps its offset.
    const bool wasEmpty = StripPicture.isNull();
    BuildStrip();
    if (wasEmpty)
        StripOffset = PnlZS->width();
    // The isActive check stops a running timer from being started again, which would reset its
    // interval.
    if (StripPlaying && !StripPicture.isNull() && !m_pace->isActive())
        m_pace->start();
    PnlZS->update();
}

void IndicesStrip::Start()
{
    BuildStrip();
    StripOffset = PnlZS->width();
    SetPlaying(true);
}

void IndicesStrip::ToggleHeight()
{
    // A height of 0 hides the strip's contents while it stays in the layout; any other height
    // counts as shown.
    pnlCustomIndices->setFixedHeight(pnlCustomIndices->height() > 0 ? 0 : kStripHeight);
}

void IndicesStrip::ApplyBranch(const TBranchBankController *controller)
{
    pnlCustomIndices->setVisible(controller && controller->HasIndices);
}

void IndicesStrip::UpdateCommands(bool hasMarketWindow)
{
    BtnViewZS->setEnabled(hasMarketWindow);
    BtnCustomZS->setEnabled(bool(MainExtensions::Current().chooseIndices));
}

void IndicesStrip::BuildStrip()
{
    std::vector<MainWindowLogic::StripItem> items;
    if (IndexMarketList) {
        QMutexLocker l(IntlFeedLock);
        items = MainWindowLogic::StripItems(*IndexMarketList);
    }
    if (items.empty()) {
        StripPicture = QPixmap();
        return;
    }
    QFont font(QStringLiteral("宋体"), 10);
    const QFontMetrics fm(font);
    int width = 0;
    // The width is the sum of each text's advance with a trailing space; for example, two texts of
    // 60 and 40 pixels with a 4-pixel space give 108.
    for (const auto &i : items)
        width += fm.horizontalAdvance(i.text + QLatin1Char(' '));
    // qMax keeps the pixmap at least 1 pixel wide, and the height leaves 4 spare pixels, 2 above
    // the text drawn at ascent + 2.
    StripPicture = QPixmap(qMax(1, width), fm.height() + 4);
    StripPicture.fill(kStripBackground);
    QPainter p(&StripPicture);
    p.setFont(font);
    int x = 0;
    for (const auto &i : items) {
        p.setPen(i.color);
        p.drawText(x, fm.ascent() + 2, i.text);
        x += fm.horizontalAdvance(i.text + QLatin1Char(' '));
    }
}

void IndicesStrip::StripTick()
{
    // A tick with no picture tries to build one and places it at the right edge; if there is still
    // nothing to show, it stops the timer.
    if (StripPicture.isNull()) {
        BuildStrip();
        if (StripPicture.isNull()) {
            m_pace->stop();
            return;
        }
        StripOffset = PnlZS->width();
    }
    StripOffset -= kStripStep;
    // The picture restarts only once it is entirely past the left edge; for example, a 300-pixel
    // strip and a 500-pixel picture rebuild when the offset reaches -510, after 81 ticks.
    if (StripOffset + StripPicture.width() < 0) {
        BuildStrip();
        StripOffset = PnlZS->width();
        if (StripPicture.isNull())
            m_pace->stop();
    }
    PnlZS->update();
}
