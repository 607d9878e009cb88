/*
 * Plays a GIF held in a TGifSource's bytes through the pictor decoder, one frame per tick of a
 * single-shot timer. When the source's bytes change it calls Reload, which resets the decoder,
 * decodes the first frame, decides whether the picture animates and arms the timer.
 * FrameTimerExpired then decodes each following frame, calls GifReverse at the end of the picture,
 * and re-arms the timer. schedule is the one place the timer starts, and it refuses while closing,
 * paused, hidden or not animating. paintEvent draws the decoder's current canvas, through its mask
 * when transparent.
 */
#include "TGifAnim.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-level function that
// BusyStrip calls before opening the resource.
static void initPictorResources()
{
    Q_INIT_RESOURCE(pictor_windows);
}

namespace {

constexpr unsigned kEndMark = PICTOR_END_OF_PICTURE;

QImage canvasImage(const PictorBitmap *b)
{
    // QImage wraps b->bits without copying, so the image is valid only while the decoder's bitmap
    // is; paintEvent draws it at once.
    QImage image(b->bits, b->width, b->height, b->stride, QImage::Format_Indexed8);
    // The table gets all 256 entries, so every possible 8-bit pixel index has a colour.
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(b->colors[i].red, b->colors[i].green, b->colors[i].blue);
    image.setColorTable(colours);
    return image;
}

QImage maskImage(const PictorBitmap *m)
{
    QImage image(m->bits, m->width, m->height, m->stride, QImage::Format_Mono);
    // Mask bit 1 is white, so after the OR that pixel becomes the canvas colour under the AND;
    // mask bit 0 is black and gives behind AND canvas.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}

} // namespace

// --- TGifSource ----------------------------------------------------------------

TGifSource::TGifSource(TGifAnim *control) : m_control(control) {}

void TGifSource::LoadFromStream(QIODevice &stream)
{
    // readAll takes everything from the stream's current position to its end.
    SetData(stream.readAll());
}

bool TGifSource::LoadFromFile(const QString &file)
{
    QFile f(file);
    // Only an unopenable file returns false; an empty file still loads, and Reload then leaves the
    // control unloaded.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromStream(f);
    return true;
}

void TGifSource::SetData(const QByteArray &bytes)
{
    m_bytes = bytes;
    // The decoder reads the bytes in place: they must not be shared with a
    // copy that could be changed or freed elsewhere.
    m_bytes.detach();
    // A source with no control only keeps the bytes.
    if (m_control)
        m_control->Reload();
}

void TGifSource::Assign(const TGifSource &other)
{
    if (&other != this)
        SetData(other.m_bytes);
}

// --- TGifAnim ------------------------------------------------------------------

QByteArray TGifAnim::BusyStrip()
{
    initPictorResources();
    QFile f(kBusyStripResource);
    // Gives an empty array when the resource cannot be opened; loading it leaves the strip
    // unloaded.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TGifAnim *TGifAnim::CreateBusyStrip(QWidget *parent)
{
    auto *strip = new TGifAnim(parent);
    strip->setObjectName(QStringLiteral("BusyStrip"));
    // AutoSize is set before the data so that Reload's applyAutoSize resizes the control to the
    // strip.
    strip->SetAutoSize(true);
    strip->Source()->SetData(BusyStrip());
    // Reload could not start the timer because controls begin paused; unpausing waits kResumeMs,
    // or until the control is shown.
    strip->SetPaused(false);
    return strip;
}

TGifAnim::TGifAnim(QWidget *parent) : QWidget(parent), m_source(this)
{
    m_record = CreateDecoder();
    // The default background is the palette's button colour.
    m_color = palette().color(QPalette::Button);
    // The timer is single-shot because each frame re-arms it with that frame's own delay.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TGifAnim::FrameTimerExpired);
}

TGifAnim::~TGifAnim()
{
    // No frame may be decoded once the record is gone.
    m_closing = true;
    m_timer.stop();
    ReleaseDecoder(m_record);
    m_record = nullptr;
}

int TGifAnim::FrameDelayMs(unsigned hundredths, qint64 decodeMs)
{
    // For example, 0 or 1 hundredths wait 100 ms, and 5 hundredths with a 12 ms decode wait 50 -
    // 12 = 38 ms. With a 60 ms decode the wait is max(10, -10) = 10 ms.
    const qint64 wanted = hundredths <= 1 ? kShortDelayMs : qint64(hundredths) * 10;
    return int(qMax<qint64>(kMinGapMs, wanted - qMax<qint64>(0, decodeMs)));
}

int TGifAnim::currentDelayMs(qint64 decodeMs) const
{
    // The delay is little-endian in bytes 2 and 3: 0x2C, 0x01 gives 300 hundredths, which is 3000
    // ms.
    const unsigned hundredths = unsigned(m_record->ControlData[2]) | (unsigned(m_record->ControlData[3]) << 8);
    return FrameDelayMs(hundredths, decodeMs);
}

bool TGifAnim::hasFurtherFrame() const
{
    // The walk the next decode will take: extensions are skipped, an image
    // descriptor means another frame.
    const uint8_t *p = m_record->Cursor;
    const uint8_t *end = m_record->SourceEnd;
    if (!p || !end)
        return false;
    // Each extension is skipped as its introducer and label bytes, then length-prefixed sub-blocks
    // up to a zero length. Every step is clamped to end, so truncated data stops the walk.
    while (p < end && *p == PICTOR_TAG_EXTENSION) {
        p += end - p < 2 ? end - p : 2;
        while (p < end) {
            const unsigned length = *p++;
            if (length == 0)
                break;
            p += qMin<qsizetype>(length, end - p);
        }
    }
    return p < end && *p == PICTOR_TAG_IMAGE;
}

void TGifAnim::schedule(int ms)
{
    m_timer.stop();
    // The timer is stopped first, so a refused call also cancels any pending tick.
    if (m_closing || m_paused || !m_animates || !isVisible())
        return;
    m_timer.start(ms);
}

void TGifAnim::Reload()
{
    m_timer.stop();
    m_animates = false;
    m_loaded = false;
    m_framesDecoded = 0;
    if (!m_record)
        return;
    // The decoder is cleared before a new source is set, and cleared again if setting it fails.
    GifClearUp(m_record);
    const QByteArray &bytes = m_source.Data();
    if (bytes.isEmpty() || !GifSetSource(m_record, bytes.constData(), size_t(bytes.size()))) {
        GifClearUp(m_record);
        update();
        return;
    }
    m_loaded = true;
    // The picture's size is known only now.
    applyAutoSize();
    // The first decode is timed so that its cost comes off the first frame's delay.
    QElapsedTimer clock;
    clock.start();
    // A picture with no frame stays loaded but never animates and starts no timer.
    if (GifNextFrame(m_record) == kEndMark) {
        update();
        return;
    }
    ++m_framesDecoded;
    m_animates = GetGifVersion(m_record) != 87 && hasFurtherFrame();
    update();
    // The first wait is the first frame's own delay; schedule drops it while the control is paused
    // or hidden.
    schedule(currentDelayMs(clock.elapsed()));
}

void TGifAnim::FrameTimerExpired()
{
    // Guards against ticks after destruction begins or with nothing loaded.
    if (m_closing || !m_loaded || !m_record)
        return;
    QElapsedTimer clock;
    clock.start();
    unsigned result = GifNextFrame(m_record);
    if (result == kEndMark) {
        // At the end of the picture the next frame is decoded in the same tick, so no empty step
        // is shown.
        GifReverse(m_record);
        result = GifNextFrame(m_record);
        if (result == kEndMark) {
            // Nothing to show after a rewind either: stop instead of
            // looping without a pause.
            m_animates = false;
            m_timer.stop();
            update();
            return;
        }
    }
    ++m_framesDecoded;
    if (GifGetBitmap(m_record))
        update();
    // A GIF87a picture is not rescheduled, even when this is called directly.
    if (GetGifVersion(m_record) == 87) {
        m_animates = false;
        return;
    }
    schedule(currentDelayMs(clock.elapsed()));
}

void TGifAnim::SetPaused(bool paused)
{
    m_paused = paused;
    m_timer.stop();
    // Resuming waits kResumeMs rather than the current frame's delay.
    if (!paused)
        schedule(kResumeMs);
}

void TGifAnim::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void TGifAnim::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TGifAnim::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    applyAutoSize();
}

void TGifAnim::applyAutoSize()
{
    if (!m_autoSize || !m_loaded)
        return;
    // The control takes the decoder's screen size, not the current frame's size.
    resize(int(GetScreenWidth(m_record)), int(GetScreenHeight(m_record)));
    update();
}

QSize TGifAnim::sizeHint() const
{
    if (m_loaded)
        return QSize(int(GetScreenWidth(m_record)), int(GetScreenHeight(m_record)));
    return QWidget::sizeHint();
}

void TGifAnim::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the control resumes playback only when no tick is already pending; hiding stops it.
    if (!m_timer.isActive())
        schedule(kResumeMs);
}

void TGifAnim::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void TGifAnim::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // When transparent, nothing is filled, so what lies behind shows through the mask.
    if (!m_transparent)
        p.fillRect(rect(), m_color);
    const PictorBitmap *canvas = m_record ? GifGetBitmap(m_record) : nullptr;
    if (!canvas)
        return;
    const PictorBitmap *mask = GifGetMask(m_record);
    if (m_transparent && mask) {
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        p.drawImage(0, 0, maskImage(mask));
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.drawImage(0, 0, canvasImage(canvas));
    } else {
        p.drawImage(0, 0, canvasImage(canvas));
    }
}
