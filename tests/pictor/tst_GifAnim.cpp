// The animation control: frame timing, looping and stopping, when it plays
// at all, and that its painting is MaskBlt's. Built a second time with
// AddressSanitizer (tst_gifanim_asan) for the destruction cases.
#include "pictor/windows/TGifAnim.h"
#include "support/RawGif.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray bytes(const RawGif &g)
{
    return QByteArray(reinterpret_cast<const char *>(g.out().data()), qsizetype(g.out().size()));
}

// Screen 4x2, one frame per delay (hundredths), each a different colour.
QByteArray withDelays(const std::vector<unsigned> &delays, const char *signature = "GIF89a")
{
    RawGif g;
    g.header(4, 2, 2, 0, signature);
    uint8_t colour = 0;
    for (unsigned d : delays) {
        g.control(1, -1, d).image(0, 0, 4, 2).pixels(2, std::vector<uint8_t>(8, colour));
        colour = uint8_t((colour + 1) % 4);
    }
    g.trailer();
    return bytes(g);
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Shown {
    // Shown and unpaused (unless asked) before the picture is loaded.
    explicit Shown(const QByteArray &gif, bool paused = false)
    {
        anim->show();
        anim->SetPaused(paused);
        anim->Source()->SetData(gif);
    }
    ~Shown() { delete anim.data(); }
    QPointer<TGifAnim> anim = new TGifAnim;
};

TEST(GifAnimTiming, DelayIsTheControlDelayLessDecoding)
{
    struct Case {
        unsigned hundredths;
        qint64 decodeMs;
        int ms;
    } cases[] = {
        {0, 0, 100}, {1, 0, 100}, {1, 30, 70}, {2, 0, 20}, {5, 0, 50},
        {10, 3, 97}, {100, 0, 1000}, {100, 250, 750},
        {5, 60, TGifAnim::kMinGapMs}, // decoding took longer than the frame lasts
        {65535, 0, 655350},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGifAnim::FrameDelayMs(c.hundredths, c.decodeMs), c.ms) << c.hundredths << " / " << c.decodeMs;
}

TEST(GifAnimTiming, EachFrameWaitsItsOwnDelayAndTheEndLoopsToTheFirst)
{
    const std::vector<unsigned> delays = {7, 0, 1, 2, 25, 100};
    Shown s(withDelays(delays));
    // Loaded: the first frame waits its own delay.
    auto expectPending = [&](unsigned hundredths, const char *when) {
        const int want = TGifAnim::FrameDelayMs(hundredths, 0);
        EXPECT_LE(s.anim->PendingDelayMs(), want) << when;
        EXPECT_GE(s.anim->PendingDelayMs(), want - 5) << when;
    };
    expectPending(delays[0], "after loading");
    for (size_t i = 1; i < delays.size(); ++i) {
        s.anim->FrameTimerExpired();
        expectPending(delays[i], "frame");
    }
    // The expiry after the last frame rewinds and shows the first again.
    const int before = s.anim->FramesDecoded();
    s.anim->FrameTimerExpired();
    EXPECT_EQ(s.anim->FramesDecoded(), before + 1);
    EXPECT_EQ(s.anim->Decoder()->Bits[0], 0) << "the first frame's colour";
    expectPending(delays[0], "after the rewind");
}

TEST(GifAnimTiming, RealTimerHonoursTheDelays)
{
    Shown s(withDelays({3, 3, 3, 3}));
    QElapsedTimer t;
    t.start();
    spin(400); // 30 ms a frame
    // Never faster than the delays; a loaded machine may make it slower.
    EXPECT_LE(s.anim->FramesDecoded(), 1 + int(t.elapsed() / 30));
    EXPECT_GE(s.anim->FramesDecoded(), 4);
}

TEST(GifAnimTiming, PicturesThatStartNoTimer)
{
    RawGif frameless;
    frameless.header(4, 2, 2).comment("no frames").trailer();
    struct Case {
        const char *what;
        QByteArray gif;
        bool loaded;
    } cases[] = {
        {"one frame", withDelays({5}), true},
        {"GIF87a with two frames", withDelays({5, 5}, "GIF87a"), true},
        {"no frame at all", bytes(frameless), true},
        {"not a GIF", QByteArray("GIF88a") + withDelays({5, 5}).mid(6), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        Shown s(c.gif);
        EXPECT_EQ(s.anim->IsLoaded(), c.loaded) << c.what;
        EXPECT_FALSE(s.anim->Animates()) << c.what;
        EXPECT_EQ(s.anim->PendingDelayMs(), -1) << c.what;
        s.anim->SetPaused(true);
        s.anim->SetPaused(false);
        EXPECT_EQ(s.anim->PendingDelayMs(), -1) << c.what;
        // A stray expiry: a picture that ends again right after the rewind
        // stops instead of being decoded again at once.
        s.anim->FrameTimerExpired();
        EXPECT_EQ(s.anim->PendingDelayMs(), -1) << c.what;
    }
}

TEST(GifAnimState, PausedHiddenAndResumed)
{
    Shown s(withDelays({50, 50}), true);
    EXPECT_EQ(s.anim->PendingDelayMs(), -1) << "paused";
    s.anim->SetPaused(false);
    EXPECT_EQ(s.anim->PendingDelayMs(), TGifAnim::kResumeMs);
    s.anim->hide();
    EXPECT_EQ(s.anim->PendingDelayMs(), -1) << "nothing plays while hidden";
    const int frames = s.anim->FramesDecoded();
    spin(150);
    EXPECT_EQ(s.anim->FramesDecoded(), frames);
    s.anim->show();
    EXPECT_EQ(s.anim->PendingDelayMs(), TGifAnim::kResumeMs);
    s.anim->SetPaused(true);
    EXPECT_EQ(s.anim->PendingDelayMs(), -1);

    // Loaded while hidden: the first frame is there, the timer waits for
    // the control to show.
    TGifAnim hidden;
    hidden.Source()->SetData(withDelays({50, 50}));
    hidden.SetPaused(false);
    EXPECT_EQ(hidden.FramesDecoded(), 1);
    EXPECT_EQ(hidden.PendingDelayMs(), -1);
}

TEST(GifAnimState, AutoSizeTakesThePicturesSizeWhicheverComesFirst)
{
    RawGif g;
    g.header(37, 11, 1).image(0, 0, 1, 1).pixels(2, {1}).trailer();
    TGifAnim before;
    before.resize(5, 5);
    before.SetAutoSize(true);
    before.Source()->SetData(bytes(g));
    EXPECT_EQ(before.size(), QSize(37, 11));

    TGifAnim after;
    after.resize(5, 5);
    after.Source()->SetData(bytes(g));
    EXPECT_EQ(after.size(), QSize(5, 5));
    after.SetAutoSize(true);
    EXPECT_EQ(after.size(), QSize(37, 11));

    // Loading from a stream replaces the bytes; assigning copies them.
    QByteArray other = withDelays({5, 5});
    QBuffer stream(&other);
    stream.open(QIODevice::ReadOnly);
    after.Source()->LoadFromStream(stream);
    EXPECT_EQ(after.size(), QSize(4, 2));
    before.Source()->Assign(*after.Source());
    EXPECT_EQ(before.Source()->Data(), other);
    EXPECT_EQ(before.size(), QSize(4, 2));
}

TEST(GifAnimLifetime, DestroyedWithAFramePending)
{
    for (int round = 0; round < 20; ++round) {
        auto *anim = new TGifAnim;
        anim->Source()->SetData(withDelays({2, 2, 2}));
        anim->show();
        anim->SetPaused(false);
        ASSERT_GE(anim->PendingDelayMs(), 0);
        spin(round % 4 * 7);
        delete anim;
    }
    spin(100); // any timer left behind would fire into freed memory now
    // Replacing the source while a frame is pending, then destroying the
    // source's bytes with the control.
    auto *anim = new TGifAnim;
    anim->show();
    anim->Source()->SetData(withDelays({2, 2}));
    anim->SetPaused(false);
    anim->Source()->SetData(withDelays({3, 3, 3}));
    spin(50);
    anim->deleteLater();
    spin(50);
    SUCCEED();
}

// --- painting -------------------------------------------------------------------

// A background that differs in every channel from pixel to pixel.
QRgb pattern(int x, int y)
{
    return qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFE, ((x ^ y) * 29) | 0x11);
}

class PatternedParent : public QWidget
{
public:
    void paintEvent(QPaintEvent *) override
    {
        QImage img(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                img.setPixel(x, y, pattern(x, y));
        QPainter(this).drawImage(0, 0, img);
    }
};

// Screen 20x9, background index 1: a transparent frame (index 2) smaller
// than the screen, so the canvas holds drawn pixels (mask 1), transparent
// ones (white, mask 0) and the background fill (mask 0, not white).
QByteArray transparentPicture()
{
    RawGif g;
    g.header(20, 9, 2, 1);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 12 * 5; ++i)
        pixels.push_back(uint8_t(i % 3 == 0 ? 2 : i % 4));
    g.control(0, 2, 10).image(3, 2, 12, 5).pixels(2, pixels).trailer();
    return bytes(g);
}

QImage expectedByMaskBlt(const QByteArray &gif, int w, int h, bool useMask, QRgb fill, bool patterned)
{
    QImage expected(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected.setPixel(x, y, patterned ? pattern(x, y) : fill);
    std::unique_ptr<GIFDECINFO, void (*)(GIFDECINFO *)> rec(CreateDecoder(), ReleaseDecoder);
    EXPECT_EQ(GifSetSource(rec.get(), gif.constData(), size_t(gif.size())), 1);
    GifNextFrame(rec.get());
    PictorDC dc{w, h, int32_t(expected.bytesPerLine()), expected.bits()};
    MaskBlt(rec.get(), &dc, 0, 0, useMask ? 1 : 0);
    return expected;
}

void expectSamePixels(const QImage &got, const QImage &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    int differences = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF) && ++differences <= 5)
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << got.pixel(x, y) << " vs "
                              << want.pixel(x, y);
    EXPECT_EQ(differences, 0) << what;
}

TEST(GifAnimPainting, TransparentAndOpaqueAsMaskBltDraws)
{
    const QByteArray gif = transparentPicture();
    const QColor colour(0x33, 0x99, 0xCC);
    for (bool transparent : {true, false}) {
        PatternedParent parent;
        parent.resize(24, 12); // wider than the picture: the colour fills the rest
        auto *anim = new TGifAnim(&parent);
        anim->SetColor(colour);
        anim->SetTransparent(transparent);
        anim->Source()->SetData(gif);
        anim->setGeometry(0, 0, 24, 12);
        parent.show();
        const QImage got = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage want = expectedByMaskBlt(gif, 24, 12, transparent, colour.rgb(), transparent);
        expectSamePixels(got, want, transparent ? "transparent" : "opaque");
    }
}

TEST(GifAnimPainting, TheBusyStrip)
{
    const QByteArray strip = TGifAnim::BusyStrip();
    ASSERT_FALSE(strip.isEmpty());
    std::unique_ptr<TGifAnim> anim(TGifAnim::CreateBusyStrip());
    EXPECT_EQ(anim->size(), QSize(255, 20));
    anim->show();
    EXPECT_TRUE(anim->Animates());
    EXPECT_FALSE(anim->Paused());
    EXPECT_GT(anim->PendingDelayMs(), 0);
    // Every frame decodes to a full strip.
    for (int i = 0; i < 40; ++i) {
        anim->FrameTimerExpired();
        ASSERT_NE(GifGetBitmap(const_cast<GIFDECINFO *>(anim->Decoder())), nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#if defined(__SANITIZE_ADDRESS__)
// Qt's own allocations that live until the process ends are not this
// test's business.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif
