// The tool windows offscreen: the on-screen keyboard over a login-like
// form, the world clock dialog, the amount field's calculator and the
// numeric calculator.

#include "tools/windows/CalcPad.h"
#include "tools/windows/TCalcuFm.h"
#include "tools/windows/TCalculateFm.h"
#include "tools/windows/TClockFM.h"
#include "tools/windows/TFrmsoftkey.h"
#include "tools/windows/TMHCalcuEdit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Waits until `done` holds or a second has passed (events keep flowing).
bool waitFor(const std::function<bool()> &done)
{
    // Polls every 10 ms for at most 100 rounds, letting events run between checks. It ends with
    // one more check, so a condition met during the last wait still counts.
    for (int i = 0; i < 100 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// A form like the login window: a login number, the password and a code.
struct LoginForm {
    QDialog form;
    QLineEdit *login = new QLineEdit(&form);
    QLineEdit *password = new QLineEdit(&form);
    QLineEdit *code = new QLineEdit(&form);

    // Only the password field gets the on-screen keyboard. The focus starts on the login field, so
    // no keyboard is shown yet, and processEvents lets showing and focusing take effect before a
    // test runs.
    LoginForm()
    {
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(login);
        layout->addWidget(password);
        layout->addWidget(code);
        password->setEchoMode(QLineEdit::Password);
        form.setGeometry(200, 150, 334, 220);
        TFrmsoftkey::AttachToField(password);
        form.show();
        form.activateWindow();
        login->setFocus();
        QApplication::processEvents();
    }
    // The keyboard may still be open when a test ends; deleting it here lets the next test begin
    // with no keyboard, which the first test checks through Current.
    ~LoginForm()
    {
        if (TFrmsoftkey *k = TFrmsoftkey::Current())
            delete k;
    }
};

// Finds a key by its face property, which follows the case switch: after BtnCase the key is found
// as Q, and a fresh keyboard has q again. Returns nullptr when no key has that face.
QToolButton *key(TFrmsoftkey *keyboard, const QString &face)
{
    for (QToolButton *k : keyboard->CharacterKeys)
        if (k->property("face").toString() == face)
            return k;
    return nullptr;
}

// Clicks keys and lets the posted key events arrive.
void clickKeys(TFrmsoftkey *keyboard, const QStringList &faces)
{
    for (const QString &face : faces) {
        QToolButton *k = key(keyboard, face);
        ASSERT_NE(k, nullptr) << face.toStdString();
        QTest::mouseClick(k, Qt::LeftButton);
    }
    QApplication::processEvents();
}

TEST(SoftKeyboard, FocusMovedToThePasswordShowsItAndKeysType)
{
    LoginForm f;
    f.password->setText(QStringLiteral("abc"));
    ASSERT_EQ(TFrmsoftkey::Current(), nullptr);
    f.password->setFocus(Qt::TabFocusReason);
    TFrmsoftkey *keyboard = TFrmsoftkey::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_EQ(keyboard->Target(), f.password);
    EXPECT_EQ(keyboard->CharacterKeys.size(), 68);
    // Under the field, five pixels down, on its screen.
    const QPoint fieldBottomLeft = f.password->mapToGlobal(QPoint(0, f.password->height()));
    EXPECT_EQ(keyboard->pos(), fieldBottomLeft + QPoint(0, 5));

    clickKeys(keyboard, {QStringLiteral("1")});
    EXPECT_EQ(f.password->text(), QStringLiteral("1")); // the first key emptied "abc"
    clickKeys(keyboard, {QStringLiteral("2")});
    EXPECT_EQ(f.password->text(), QStringLiteral("12"));
    clickKeys(keyboard, {QStringLiteral("&"), QStringLiteral("q"), QStringLiteral("\\")});
    EXPECT_EQ(f.password->text(), QStringLiteral("12&q\\"));
    // The keyboard never took the focus.
    EXPECT_EQ(f.form.focusWidget(), f.password);
    EXPECT_FALSE(keyboard->isActiveWindow());
}

// Deactivating and reactivating the form returns the focus with ActiveWindowFocusReason. The
// keyboard stays the same object and is not re-armed. Even an explicit ShowForField for the same
// field leaves the clear off, so 3 is appended to 12.
TEST(SoftKeyboard, ComingBackToTheWindowNeverClearsThePassword)
{
    LoginForm f;
    f.password->setFocus(Qt::MouseFocusReason);
    TFrmsoftkey *keyboard = TFrmsoftkey::Current();
    ASSERT_NE(keyboard, nullptr);
    clickKeys(keyboard, {QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_EQ(f.password->text(), QStringLiteral("12"));

    // Another window takes the front, then the login window comes back.
    QWidget other;
    other.setGeometry(600, 400, 100, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    f.form.activateWindow();
    QApplication::setActiveWindow(&f.form);
    f.password->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    // The same keyboard for the same field: nothing re-armed.
    EXPECT_EQ(TFrmsoftkey::Current(), keyboard);
    TFrmsoftkey::ShowForField(&f.form, f.password);
    clickKeys(keyboard, {QStringLiteral("3")});
    EXPECT_EQ(f.password->text(), QStringLiteral("123"));
}

// Characters go to the field the keyboard was shown for, not to whichever widget has the focus.
TEST(SoftKeyboard, NoCharacterReachesAnotherWidget)
{
    LoginForm f;
    f.password->setFocus(Qt::TabFocusReason);
    TFrmsoftkey *keyboard = TFrmsoftkey::Current();
    ASSERT_NE(keyboard, nullptr);
    // The customer clicks into the code field and then on the keyboard: the
    // characters still go to the password field.
    f.code->setFocus(Qt::MouseFocusReason);
    clickKeys(keyboard, {QStringLiteral("7"), QStringLiteral("8")});
    EXPECT_EQ(f.password->text(), QStringLiteral("78"));
    EXPECT_TRUE(f.code->text().isEmpty());
    EXPECT_TRUE(f.login->text().isEmpty());
}

// Backspace as the first key consumes the pending clear and empties secret at once; later it
// removes one character. BtnDone closes the keyboard with a delay, so waitFor polls until Current
// is null. Leaving and re-entering the field then builds a new keyboard whose faces are lower case
// again.
TEST(SoftKeyboard, CaseSwitchBackspaceAndTheTwoClosingButtons)
{
    LoginForm f;
    f.password->setText(QStringLiteral("secret"));
    f.password->setFocus(Qt::TabFocusReason);
    TFrmsoftkey *keyboard = TFrmsoftkey::Current();
    ASSERT_NE(keyboard, nullptr);
    // Backspace as the very first key empties the field.
    QTest::mouseClick(keyboard->BtnBack, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(f.password->text().isEmpty());

    QTest::mouseClick(keyboard->BtnCase, Qt::LeftButton);
    EXPECT_EQ(key(keyboard, QStringLiteral("Q"))->text(), QStringLiteral("Q"));
    clickKeys(keyboard, {QStringLiteral("Q"), QStringLiteral("1"), QStringLiteral("`")});
    EXPECT_EQ(f.password->text(), QStringLiteral("Q1`"));
    QTest::mouseClick(keyboard->BtnBack, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.password->text(), QStringLiteral("Q1"));

    // "确定" closes; the next keyboard is a fresh one in lower case.
    QTest::mouseClick(keyboard->BtnDone, Qt::LeftButton);
    EXPECT_TRUE(waitFor([] { return TFrmsoftkey::Current() == nullptr; }));
    f.login->setFocus(Qt::TabFocusReason);
    f.password->setFocus(Qt::TabFocusReason);
    keyboard = TFrmsoftkey::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NE(key(keyboard, QStringLiteral("q")), nullptr);

    // "使用键盘输入" closes it and leaves the field empty with the focus.
    QTest::mouseClick(keyboard->BtnUseKeyboard, Qt::LeftButton);
    EXPECT_TRUE(f.password->text().isEmpty());
    EXPECT_EQ(f.form.focusWidget(), f.password);
    EXPECT_TRUE(waitFor([] { return TFrmsoftkey::Current() == nullptr; }));
}

// With the form 150 pixels above the screen's bottom there is no room below the field.
// ShowForField must keep the whole keyboard on that screen, entirely above the field's top.
TEST(SoftKeyboard, KeptOnTheFieldsScreenNearItsBottom)
{
    LoginForm f;
    const QRect screen = f.form.screen()->availableGeometry();
    f.form.move(screen.left() + 10, screen.bottom() - 150);
    QApplication::processEvents();
    TFrmsoftkey *keyboard = TFrmsoftkey::ShowForField(&f.form, f.password);
    EXPECT_TRUE(screen.contains(keyboard->frameGeometry()));
    EXPECT_LT(keyboard->geometry().bottom(), f.password->mapToGlobal(QPoint(0, 0)).y());
}

// TickMs is shortened to 20 ms so the first tick comes quickly, then restored at the end. The
// clock reads the time through the function given to its constructor, here a fixed number, so the
// labels are predictable and stay empty until the first tick. City 5 runs twelve hours behind city
// 0: 03:00:00 there is 15:00:00 on the day before.
TEST(WorldClockDialog, EmptyUntilTheFirstTickThenEightCities)
{
    const int saved = TClockFM::TickMs;
    TClockFM::TickMs = 20;
    // Beijing 2007-08-20 03:00:00.
    TClockFM clock(nullptr, [] { return 39314.125; });
    EXPECT_EQ(clock.windowTitle(), QStringLiteral("世界时钟"));
    EXPECT_EQ(clock.BtnClose->text(), QStringLiteral("关  闭"));
    ASSERT_EQ(clock.Cities.size(), 8);
    EXPECT_TRUE(clock.Cities[5].time->text().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !clock.Cities[5].time->text().isEmpty(); }));
    EXPECT_EQ(clock.Cities[0].name->text(), QStringLiteral("北京"));
    EXPECT_EQ(clock.Cities[0].time->text(), QStringLiteral("03:00:00"));
    EXPECT_EQ(clock.Cities[5].name->text(), QStringLiteral("纽约"));
    EXPECT_EQ(clock.Cities[5].date->text(), QStringLiteral("07-08-19"));
    EXPECT_EQ(clock.Cities[5].time->text(), QStringLiteral("15:00:00"));
    EXPECT_EQ(clock.Cities[5].session->text(), QStringLiteral("外汇市场 休市"));
    TClockFM::TickMs = saved;
}

// The amount field with its calculator, in a window of its own.
struct AmountPage {
    QWidget window;
    TMHCalcuEdit *amount = new TMHCalcuEdit(&window);
    QLineEdit *other = new QLineEdit(&window);

    // Both widgets are children of window and are deleted with it. other gives the amount field
    // somewhere to lose the focus to.
    AmountPage()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(amount);
        layout->addWidget(other);
        window.setGeometry(100, 100, 240, 80);
        window.show();
        QApplication::processEvents();
    }
    // Acts on each pop-up as it opens, in turn.
    void onPopups(QList<std::function<void(TCalcuFm *)>> acts)
    {
        // The queue and the step live in shared pointers, so the copies handed to each timer share
        // one queue; the step copies itself into every timer it arms. Polling at 5 ms, it waits
        // until a pop-up is current and visible, runs the next act on it, and re-arms only while
        // acts remain. It must be scheduled before DropDown, whose result the tests read only
        // after it returns.
        auto queue = std::make_shared<QList<std::function<void(TCalcuFm *)>>>(std::move(acts));
        auto step = std::make_shared<std::function<void()>>();
        *step = [queue, step] {
            TCalcuFm *pop = TCalcuFm::Current();
            if (!pop || !pop->isVisible()) {
                QTimer::singleShot(5, *step);
                return;
            }
            if (queue->isEmpty()) {
                pop->hide(); // more pop-ups than expected: do not hang
                return;
            }
            auto act = queue->takeFirst();
            act(pop);
            if (!queue->isEmpty())
                QTimer::singleShot(5, *step);
        };
        QTimer::singleShot(0, *step);
    }
};

// '=' is mapped to kEquals, the keypad's result key; every other character is passed as it is.
void pressAll(TCalcuFm *pop, const char *keys)
{
    for (const char *k = keys; *k; ++k)
        pop->Pad->Press(*k == '=' ? CalcKeypad::kEquals : QChar(*k));
}

// The pop-up opens on the field's value without grouping, 12345.5. 12345.5 / 3 = 4115.1666… is
// written back rounded to two decimals and grouped as 4,115.17, with textChanged fired once. With
// 0 decimals, 0.1 + 0.2 × 1000 = 200.1 is written as 200.
TEST(AmountField, OpensOnTheValueAndWritesTheResultRounded)
{
    AmountPage page;
    EXPECT_EQ(page.amount->text(), QStringLiteral("0"));
    page.amount->setText(QStringLiteral("12,345.50"));
    QSignalSpy changed(page.amount, &QLineEdit::textChanged);
    page.onPopups({[](TCalcuFm *pop) {
        EXPECT_EQ(pop->Pad->DisplayText(), QStringLiteral("12345.5"));
        pressAll(pop, "/3=");
    }});
    page.amount->DropDown();
    EXPECT_EQ(page.amount->text(), QStringLiteral("4,115.17"));
    EXPECT_DOUBLE_EQ(page.amount->Value(), 4115.17);
    EXPECT_EQ(changed.count(), 1); // once, after the calculator

    page.amount->SetDecimals(0); // yen
    page.onPopups({[](TCalcuFm *pop) { pressAll(pop, "0.1+0.2*1000="); }});
    page.amount->DropDown();
    EXPECT_EQ(page.amount->text(), QStringLiteral("200"));
}

// An error is followed by a fresh calculator starting at 0. Escape there cancels, so the field
// keeps 12,345.50 and LastError reads false. In the second run the error is followed by 8 × 8 on
// the new pop-up, and 64 is written with the field's two decimals.
TEST(AmountField, ErrorReopensOnZeroAndCancelKeepsTheCustomersAmount)
{
    AmountPage page;
    page.amount->setText(QStringLiteral("12,345.50"));
    QString secondStart;
    page.onPopups({[](TCalcuFm *pop) { pressAll(pop, "/0="); },
                   [&secondStart](TCalcuFm *pop) {
                       secondStart = pop->Pad->DisplayText();
                       QTest::keyClick(pop->Pad, Qt::Key_Escape);
                   }});
    page.amount->DropDown();
    EXPECT_EQ(secondStart, QStringLiteral("0"));
    EXPECT_EQ(page.amount->text(), QStringLiteral("12,345.50"));
    EXPECT_FALSE(page.amount->LastError);

    // An error, then a result on the fresh calculator.
    page.onPopups({[](TCalcuFm *pop) { pressAll(pop, "1/0="); }, [](TCalcuFm *pop) { pressAll(pop, "8*8="); }});
    page.amount->DropDown();
    EXPECT_EQ(page.amount->text(), QStringLiteral("64.00"));
}

// The first click on a field that just got the focus by mouse selects all of it, and the second
// click clears the selection. Text typed without grouping is rounded and regrouped when the focus
// leaves: 1234567.895 becomes 1,234,567.90, and Value 1234567.9.
TEST(AmountField, FirstClickSelectsAllAndLeavingRegroups)
{
    AmountPage page;
    QApplication::setActiveWindow(&page.window);
    page.amount->SetValue(1234.5);
    EXPECT_EQ(page.amount->text(), QStringLiteral("1,234.50"));
    page.other->setFocus();
    page.amount->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(page.amount, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(page.amount->selectedText(), QStringLiteral("1,234.50"));
    QTest::mouseClick(page.amount, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(page.amount->selectedText().isEmpty());
    // Typed digits get their separators and decimals when the field is left.
    page.amount->setText(QStringLiteral("1234567.895"));
    page.other->setFocus();
    EXPECT_EQ(page.amount->text(), QStringLiteral("1,234,567.90"));
    EXPECT_DOUBLE_EQ(page.amount->Value(), 1234567.9);
}

// The page is made with new because a zero-delay timer deletes it while DropDown still has its
// pop-up open. DropDown has to cope with its field being gone, and afterwards no pop-up is
// current.
TEST(AmountField, WindowClosedWhileTheCalculatorIsOpen)
{
    auto *page = new AmountPage;
    page->amount->setText(QStringLiteral("5.00"));
    QTimer::singleShot(0, [page] { delete page; });
    page->amount->DropDown(); // returns without touching the gone field
    EXPECT_EQ(TCalcuFm::Current(), nullptr);
}

// A click on another window closes the pop-up at once, as checked inside the act. The 5 typed on
// it is discarded, so the field keeps 99.00.
TEST(AmountField, ClickOutsideClosesWithoutChange)
{
    AmountPage page;
    page.amount->setText(QStringLiteral("99.00"));
    QWidget elsewhere;
    elsewhere.setGeometry(600, 300, 80, 40);
    elsewhere.show();
    bool closed = false;
    page.onPopups({[&](TCalcuFm *pop) {
        pressAll(pop, "5");
        QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        closed = !pop->isVisible();
    }});
    page.amount->DropDown();
    EXPECT_TRUE(closed);
    EXPECT_EQ(page.amount->text(), QStringLiteral("99.00"));
}

// The window sits 60 pixels above the work area's bottom, so the pop-up cannot open below. Its
// bottom must meet the field's top, its right edge the field's right edge, and it must stay inside
// the work area. The geometry is recorded inside the act while the pop-up is still open.
TEST(AmountField, NearTheScreensBottomTheCalculatorOpensAbove)
{
    AmountPage page;
    const QRect work = page.window.screen()->availableGeometry();
    page.window.move(work.right() - 250, work.bottom() - 60);
    QApplication::processEvents();
    QRect popup, field;
    page.onPopups({[&](TCalcuFm *pop) {
        popup = pop->geometry();
        field = QRect(page.amount->mapToGlobal(QPoint(0, 0)), page.amount->size());
        QTest::keyClick(pop->Pad, Qt::Key_Up);
    }});
    page.amount->DropDown();
    EXPECT_EQ(popup.bottom() + 1, field.top());
    EXPECT_EQ(popup.right(), field.right());
    EXPECT_TRUE(work.contains(popup));
}

// The numeric calculator opens at 214 × 197. Keys typed on the pad are echoed as the line and
// Return evaluates it. Clicks on the pad's own buttons work the same way, a division by zero puts
// its message in the display, and BtnClose hides the window.
TEST(NumericCalculator, KeysShowTheLineAndTheResult)
{
    TCalculateFm calc;
    EXPECT_EQ(calc.size(), QSize(214, 197));
    EXPECT_EQ(calc.lblCaption->text(), QStringLiteral("数字计算器"));
    calc.show();
    QTest::keyClicks(calc.Pad, QStringLiteral("(1+2)*3"));
    EXPECT_EQ(calc.Pad->DisplayText(), QStringLiteral("(1+2)*3"));
    QTest::keyClick(calc.Pad, Qt::Key_Return);
    EXPECT_EQ(calc.Pad->DisplayText(), QStringLiteral("9"));
    QTest::mouseClick(calc.Pad->Key(u'/'), Qt::LeftButton);
    QTest::mouseClick(calc.Pad->Key(u'0'), Qt::LeftButton);
    QTest::mouseClick(calc.Pad->Key(CalcKeypad::kEquals), Qt::LeftButton);
    EXPECT_EQ(calc.Pad->DisplayText(), QStringLiteral("除数不能为零"));
    QTest::mouseClick(calc.BtnClose, Qt::LeftButton);
    EXPECT_FALSE(calc.isVisible());
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication is built first so the widget tests have an application. It also takes Qt's own
    // options out of argc and argv before Google Test reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
