/*
 * Lays out a caption, date, time and session label per city in a grid of four columns and
 * refreshes them on each timer tick. Tick asks m_now for Beijing time in days, lets WorldClock::At
 * convert it for all cities, and writes the results into the labels by index, so the label order
 * follows WorldClock::Cities.
 */
#include "TClockFM.h"

#include "model/SharedInstances.h"
#include "model/TSettings.h"
#include "tools/core/WorldClock.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TClockFM::TClockFM(QWidget *parent, std::function<double()> beijingNow) : QDialog(parent), m_now(std::move(beijingNow))
{
    setObjectName(QStringLiteral("TClockFM"));
    setWindowTitle(QStringLiteral("世界时钟"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (!m_now)
        m_now = [] { return Settings ? Settings->ServerTime.Now() : 0.0; };

    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);
    const QList<WorldClock::City> &cities = WorldClock::Cities();
    for (int i = 0; i < cities.size(); ++i) {
        auto *box = new QVBoxLayout;
        CityLabels l;
        l.name = new QLabel(cities[i].name, this);
        l.name->setStyleSheet(QStringLiteral("font-weight:bold;"));
        l.date = new QLabel(this);
        l.time = new QLabel(this);
        l.time->setStyleSheet(QStringLiteral("font-size:16px;color:#075386;"));
        l.session = new QLabel(this);
        for (QLabel *label : {l.name, l.date, l.time, l.session}) {
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumWidth(90);
            box->addWidget(label);
        }
        // Four per row: the sixth city, index 5, lands in row 1, column 1.
        grid->addLayout(box, i / 4, i % 4);
        Cities << l;
    }
    outer->addLayout(grid);
    BtnClose = new QPushButton(QStringLiteral("关  闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    buttons->addStretch();
    outer->addLayout(buttons);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

    connect(&m_timer, &QTimer::timeout, this, &TClockFM::Tick);
    // The timer is a member, so it stops when the dialog is destroyed.
    m_timer.start(TickMs);
}

void TClockFM::Tick()
{
    Beijing = m_now();
    const QList<WorldClock::CityTime> times = WorldClock::At(Beijing);
    // Both counts bound the loop, so a shorter list of times leaves the remaining labels
    // unchanged.
    for (int i = 0; i < times.size() && i < Cities.size(); ++i) {
        const WorldClock::CityTime &t = times[i];
        Cities[i].date->setText(t.dateText);
        Cities[i].time->setText(t.timeText);
        // An empty time marks an invalid moment, which blanks the session label.
        Cities[i].session->setText(t.timeText.isEmpty() ? QString()
                                   : t.sessionOpen       ? QStringLiteral("外汇市场 开市")
                                                         : QStringLiteral("外汇市场 休市"));
        Cities[i].session->setStyleSheet(t.sessionOpen ? QStringLiteral("color:#C00000;")
                                                       : QStringLiteral("color:#808080;"));
    }
}

void TClockFM::ShowWorldClock(QWidget *parent)
{
    TClockFM clock(parent);
    clock.exec();
}
