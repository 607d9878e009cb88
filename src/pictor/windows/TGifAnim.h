#pragma once
// An animated GIF in a window: TGifAnim plays a GIF held in memory (its
// Source) with the built-in decoder.
//
// Painting: unless Transparent, the control is filled with Color; then the
// decoder's canvas is drawn at (0, 0), through its mask when Transparent
// (every pixel becomes (behind OR mask) AND canvas colour, as MaskBlt
// draws), copied otherwise.
//
// Timing, on the GUI thread: a frame stays for its graphic control
// extension's delay (hundredths of a second) less the time its decoding
// took; delays of 0 and 1 play at 100 ms. The end of the picture rewinds to
// the first frame in the same step; a picture that ends again at once stops.
// A GIF87a picture or one with a single frame shows its first frame and
// starts no timer. Nothing plays while the control is hidden or paused.

#include "pictor.h"

#include <QByteArray>
#include <QColor>
#include <QTimer>
#include <QWidget>

class QIODevice;
class TGifAnim;

// The GIF bytes of a control. Loading replaces the bytes and reloads the
// control; assigning copies the bytes of another source.
class TGifSource
{
public:
    explicit TGifSource(TGifAnim *control = nullptr);
    TGifSource(const TGifSource &) = delete;
    TGifSource &operator=(const TGifSource &) = delete;

    // The whole rest of the stream becomes the picture.
    void LoadFromStream(QIODevice &stream);
    bool LoadFromFile(const QString &file);
    void SetData(const QByteArray &bytes);
    void Assign(const TGifSource &other);

    const QByteArray &Data() const { return m_bytes; }
    qsizetype Size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    TGifAnim *m_control;
};

class TGifAnim : public QWidget
{
    Q_OBJECT
public:
    // The wait after loading an unpaused picture's first frame is that
    // frame's own delay; resuming (unpaused, shown again) waits this long.
    static constexpr int kResumeMs = 100;
    // What delays of 0 and 1 hundredths play at.
    static constexpr int kShortDelayMs = 100;
    // The least wait between two frames, however long decoding took.
    static constexpr int kMinGapMs = 10;

    // The busy window's moving strip (255 x 20), built into the program.
    static inline const QString kBusyStripResource = QStringLiteral(":/ostrel/pictor/busy.gif");
    static QByteArray BusyStrip();
    // A control showing the busy strip, playing (unpaused, sized to it).
    static TGifAnim *CreateBusyStrip(QWidget *parent = nullptr);

    explicit TGifAnim(QWidget *parent = nullptr);
    ~TGifAnim() override;

    TGifSource *Source() { return &m_source; }
    const TGifSource *Source() const { return &m_source; }

    bool Paused() const { return m_paused; }
    void SetPaused(bool paused);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

    // The milliseconds a frame waits: delay in hundredths, less the decoding.
    static int FrameDelayMs(unsigned hundredths, qint64 decodeMs);

    // Decodes the next frame as the frame timer does (public for tests).
    void FrameTimerExpired();
    // Whether the picture moves at all (more than one frame, not GIF87a).
    bool Animates() const { return m_animates; }
    // The wait until the next frame, or -1 when no frame is pending.
    int PendingDelayMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }
    bool IsLoaded() const { return m_loaded; }
    const GIFDECINFO *Decoder() const { return m_record; }
    int FramesDecoded() const { return m_framesDecoded; }

    // Called by the source when its bytes change.
    void Reload();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void schedule(int ms);
    void applyAutoSize();
    bool hasFurtherFrame() const;
    int currentDelayMs(qint64 decodeMs) const;

    GIFDECINFO *m_record = nullptr;
    TGifSource m_source;
    QTimer m_timer;
    QColor m_color;
    bool m_paused = true;
    bool m_transparent = false;
    bool m_autoSize = false;
    bool m_closing = false;
    bool m_loaded = false;
    bool m_animates = false;
    int m_framesDecoded = 0;
};
