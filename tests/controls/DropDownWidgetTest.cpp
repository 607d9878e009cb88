// The drop-down list's windows, offscreen: typing opens the search with the
// character, Enter, clicks, Escape and clicks outside close it as the
// customer expects, free text and ticks, the none entry, the list's height
// and its place near the screen's bottom.

#include "controls/windows/TDropFM.h"
#include "controls/windows/TMHDropDownList.h"
#include "model/TCurrencyList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One table for the whole program, as in the client (the table holds a lock
// and is neither copied nor moved).
const TCurrencyList &currencies()
{
    // A function-local static is initialised once, on the first call, so Build runs a single time
    // however many Pages are made.
    static TCurrencyList list;
    static const int built = list.Build({QStringLiteral("12=英镑|GBP|POUND STERLING||1"), QStringLiteral("13=港币|HKD|HONGKONG DOLLAR||1"),
                QStringLiteral("14=美元|USD|US DOLLAR||1"), QStringLiteral("27=日元|JPY|JAPANESE YEN||1"),
                QStringLiteral("38=欧元|EUR|EURO||1")});
    (void)built;
    return list;
}

// A window with the box and a field after it.
struct Page {
    // The box and the field are created with &window as parent, so they are destroyed with the
    // window.
    QWidget window;
    TMHDropDownList *box = nullptr;
    QLineEdit *next = nullptr;

    // The window is shown and activated, and the box is given focus, so that key clicks sent to
    // the box reach it; qWait(1) lets those events be handled first.
    explicit Page(int style = 0)
    {
        auto *layout = new QVBoxLayout(&window);
        box = new TMHDropDownList(&window);
        box->SetStyle(style);
        box->LoadCurrencies(currencies());
        next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.resize(300, 80);
        window.move(100, 100);
        window.show();
        window.activateWindow();
        box->setFocus();
        QTest::qWait(1);
    }

    // Runs `act` on the search window once it is open; the box's drop-down
    // call returns when `act` has closed it.
    void whileOpen(std::function<void(TDropFM *)> act)
    {
        // A zero-delay timer fires only once an event loop runs, and here that is inside the box's
        // blocking drop-down call. So whileOpen must come before the click or DropDown that opens
        // the list, and ASSERT_NE returns only from the lambda.
        QTimer::singleShot(0, box, [this, act] {
            TDropFM *drop = box->DropWindow();
            ASSERT_NE(drop, nullptr);
            act(drop);
            if (box->DropWindow() && box->DropWindow()->isVisible())
                box->DropWindow()->hide(); // a failed expectation must not hang the test
        });
    }
};

// Among the five entries only 美元, with initials MY, matches the typed M, so Enter takes the single
// shown row.
TEST(DropDownList, TypedLetterSearchesAndEnterChoosesTheFirstRow)
{
    Page page;
    QSignalSpy closeUp(page.box, &TMHDropDownList::closeUp);
    page.whileOpen([](TDropFM *drop) {
        EXPECT_EQ(drop->edSearch->text(), QStringLiteral("M"));
        EXPECT_EQ(drop->lblSearch->text(), QStringLiteral("检索"));
        EXPECT_EQ(drop->ShownKeys(), QList<int>{14});
        EXPECT_FALSE(drop->BtnAddNew->isVisible());
        QTest::keyClick(drop->edSearch, Qt::Key_Return);
    });
    // Returns only after the queued check has pressed Enter, so the checks below see the result.
    QTest::keyClick(page.box, 'M');
    EXPECT_EQ(page.box->Key(), 14);
    EXPECT_EQ(page.box->text(), QStringLiteral("美元 US DOLLAR | 14"));
    EXPECT_EQ(closeUp.count(), 1);
}

// J followed by PY makes JPY, which shows 27; replacing the search with 13 shows only 港币 by its
// code, so Enter takes 13.
TEST(DropDownList, IsoCodeAndCodeFindTheCurrency)
{
    Page page;
    page.whileOpen([](TDropFM *drop) {
        QTest::keyClicks(drop->edSearch, QStringLiteral("PY"));
        EXPECT_EQ(drop->edSearch->text(), QStringLiteral("JPY"));
        EXPECT_EQ(drop->ShownKeys(), QList<int>{27});
        drop->edSearch->setText(QStringLiteral("13"));
        EXPECT_EQ(drop->ShownKeys(), QList<int>{13});
        QTest::keyClick(drop->edSearch, Qt::Key_Enter);
    });
    QTest::keyClick(page.box, 'J');
    EXPECT_EQ(page.box->Key(), 13);
}

// The spy spans both openings, so the final zero covers the Escape and the outside click together.
TEST(DropDownList, EscapeAndAClickOutsideLeaveThePreviousChoice)
{
    Page page;
    page.box->SetKey(27);
    QSignalSpy closeUp(page.box, &TMHDropDownList::closeUp);
    page.whileOpen([](TDropFM *drop) {
        drop->edSearch->setText(QStringLiteral("EUR"));
        QTest::keyClick(drop->edSearch, Qt::Key_Escape);
    });
    QTest::keyClick(page.box, 'E');
    EXPECT_EQ(page.box->Key(), 27);

    // A second top-level window away from the box, clicked at its own point 10,10, is the place
    // outside the list.
    QWidget elsewhere;
    elsewhere.setGeometry(500, 400, 100, 50);
    elsewhere.show();
    page.whileOpen([&elsewhere](TDropFM *drop) {
        // Moving the current row first shows that a highlighted row is not taken as a choice when
        // the list closes this way.
        QTest::keyClick(drop->List, Qt::Key_Down);
        QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_FALSE(drop->isVisible());
    });
    page.box->DropDown();
    EXPECT_EQ(page.box->Key(), 27);
    EXPECT_EQ(page.box->text(), QStringLiteral("日元 JAPANESE YEN | 27"));
    EXPECT_EQ(closeUp.count(), 0);
}

// Row 4 is the fifth entry, 欧元 with key 38, because this page has no none entry.
TEST(DropDownList, ClickOnARowChoosesIt)
{
    Page page;
    page.whileOpen([](TDropFM *drop) {
        QTreeWidgetItem *euro = drop->List->topLevelItem(4);
        ASSERT_NE(euro, nullptr);
        const QPoint at = drop->List->visualItemRect(euro).center();
        QTest::mouseClick(drop->List->viewport(), Qt::LeftButton, {}, at);
    });
    page.box->DropDown();
    EXPECT_EQ(page.box->Key(), 38);
}

// In PickOrType style nothing matches ZQ9, yet Enter keeps the typed text with key 0 instead of
// cancelling.
TEST(DropDownList, FreeTextStyleKeepsTypedTextAndAPickedEntryStaysPicked)
{
    Page page(DropDownModel::PickOrType);
    page.whileOpen([](TDropFM *drop) {
        EXPECT_EQ(drop->lblSearch->text(), QStringLiteral("输入"));
        QTest::keyClicks(drop->edSearch, QStringLiteral("Q9"));
        EXPECT_TRUE(drop->ShownKeys().isEmpty());
        QTest::keyClick(drop->edSearch, Qt::Key_Return);
    });
    QTest::keyClick(page.box, 'Z');
    EXPECT_EQ(page.box->Key(), 0);
    EXPECT_EQ(page.box->text(), QStringLiteral("ZQ9"));
    // The posted Tab moves on to the next field.
    for (int i = 0; i < 100 && page.window.focusWidget() != page.next; ++i)
        QTest::qWait(10);
    // Focus is polled at most a hundred times at 10 ms, so a Tab that never comes fails here
    // instead of hanging.
    EXPECT_EQ(page.window.focusWidget(), page.next);

    // A picked entry with a second text keeps its key when the field is left.
    page.box->setFocus();
    page.whileOpen([](TDropFM *drop) {
        drop->edSearch->setText(QStringLiteral("USD"));
        QTest::keyClick(drop->edSearch, Qt::Key_Return);
    });
    page.box->DropDown();
    // The ASSERT makes sure there is a pick before focus moves away and the key is read again.
    ASSERT_EQ(page.box->Key(), 14);
    page.next->setFocus();
    // Lets the box's focus-out be handled before its key and text are read.
    QApplication::processEvents();
    EXPECT_EQ(page.box->Key(), 14);
    EXPECT_EQ(page.box->text(), QStringLiteral("美元 US DOLLAR | 14"));
}

// Space toggles the current row's tick: 英镑 on, 美元 on, 英镑 off, 港币 on. That leaves 13 and 14, given
// in ascending key order with their texts joined by a semicolon.
TEST(DropDownList, SeveralChoicesAreTickedWithSpace)
{
    Page page(DropDownModel::Several);
    page.whileOpen([](TDropFM *drop) {
        EXPECT_EQ(drop->List->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QTest::keyClick(drop->List, Qt::Key_Down);    // 英镑 focused
        QTest::keyClick(drop->List, Qt::Key_Space);
        QTest::keyClick(drop->List, Qt::Key_Down);
        QTest::keyClick(drop->List, Qt::Key_Down);    // 美元
        QTest::keyClick(drop->List, Qt::Key_Space);
        QTest::keyClick(drop->List, Qt::Key_Up);
        QTest::keyClick(drop->List, Qt::Key_Up);
        QTest::keyClick(drop->List, Qt::Key_Space);   // 英镑 again: unticked
        QTest::keyClick(drop->List, Qt::Key_Down);    // 港币
        QTest::keyClick(drop->List, Qt::Key_Space);
        QTest::keyClick(drop->List, Qt::Key_Return);
    });
    page.box->DropDown();
    EXPECT_EQ(page.box->ChosenKeysText(), QStringLiteral("13,14"));
    EXPECT_EQ(page.box->text(), QStringLiteral("港币 HONGKONG DOLLAR;美元 US DOLLAR"));
}

// The list opens on key 14; choosing the blue 全部 row gives key 0 and shows 全部 in the field.
TEST(DropDownList, NoneEntryReadsItsTextInBlueAndChoosesKeyZero)
{
    Page page;
    page.box->SetDisplayNoneText(QStringLiteral("全部"));
    page.box->SetAllowNone(true);
    page.box->SetKey(14);
    page.whileOpen([](TDropFM *drop) {
        QTreeWidgetItem *first = drop->List->topLevelItem(0);
        EXPECT_EQ(first->text(0), QStringLiteral("全部"));
        EXPECT_EQ(first->foreground(0).color(), QColor(Qt::blue));
        EXPECT_EQ(drop->List->currentItem()->text(1), QStringLiteral("14")); // opens on the current entry
        drop->List->setCurrentItem(first);
        QTest::keyClick(drop->List, Qt::Key_Return);
    });
    page.box->DropDown();
    EXPECT_EQ(page.box->Key(), 0);
    EXPECT_EQ(page.box->text(), QStringLiteral("全部"));
}

TEST(DropDownList, AddNewButtonAsksForTheNewEntry)
{
    Page page;
    int asked = 0;
    // The handler adds the entry and returns its key through the pointers; the comma in its text
    // separates off the code, which the field shows after " | ".
    page.box->OnAddNew = [&](int *key, bool *accept) {
        ++asked;
        page.box->AddItem(QStringLiteral("新西兰元 NEW ZEALAND DOLLAR,87"), 87);
        *key = 87;
        *accept = true;
    };
    QSignalSpy closeUp(page.box, &TMHDropDownList::closeUp);
    page.whileOpen([](TDropFM *drop) {
        EXPECT_TRUE(drop->BtnAddNew->isVisible());
        QTest::mouseClick(drop->BtnAddNew, Qt::LeftButton);
    });
    page.box->DropDown();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page.box->Key(), 87);
    EXPECT_EQ(page.box->text(), QStringLiteral("新西兰元 NEW ZEALAND DOLLAR | 87"));
    EXPECT_EQ(closeUp.count(), 1);
}

TEST(DropDownList, WindowClosedWhileTheListIsOpen)
{
    // The page is on the heap so the queued lambda can delete the window and the box while
    // DropDown still runs; the box pointer is taken beforehand.
    auto *page = new Page;
    TMHDropDownList *box = page->box;
    QTimer::singleShot(0, [page] { delete page; });
    box->DropDown(); // returns without touching the gone box
    SUCCEED();
}

// All thirty entries must be shown in a list no higher than 200 pixels.
TEST(DropDownList, LongAndEmptyListsAndTheScreensBottom)
{
    Page page;
    page.box->Clear();
    for (int i = 1; i <= 30; ++i)
        page.box->AddItem(QStringLiteral("项目%1").arg(i), i);
    page.whileOpen([](TDropFM *drop) {
        EXPECT_LE(drop->height(), 200);
        EXPECT_EQ(drop->ShownKeys().size(), 30);
        QTest::keyClick(drop, Qt::Key_Escape);
    });
    page.box->DropDown();

    page.box->Clear();
    page.whileOpen([](TDropFM *drop) {
        EXPECT_TRUE(drop->ShownKeys().isEmpty());
        QTest::keyClick(drop->edSearch, Qt::Key_Return); // nothing to choose: cancelled
    });
    QTest::keyClick(page.box, 'A');
    EXPECT_EQ(page.box->Key(), 0);

    // A box at the bottom of the screen opens its list above itself.
    page.box->LoadCurrencies(currencies());
    const QRect work = page.window.screen()->availableGeometry();
    // Puts the window's top 70 pixels above the bottom of the available area, leaving too little
    // room below the box.
    page.window.move(100, work.bottom() - 70);
    QApplication::processEvents();
    page.whileOpen([&page](TDropFM *drop) {
        const QRect field(page.box->mapToGlobal(QPoint(0, 0)), page.box->size());
        // QRect::bottom() is top plus height minus one, so bottom + 1 equalling the box's top
        // means the list sits right above the box.
        EXPECT_EQ(drop->geometry().bottom() + 1, field.top());
        EXPECT_EQ(drop->geometry().right(), field.right());
        QTest::keyClick(drop, Qt::Key_Escape);
    });
    page.box->DropDown();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
