#pragma once
// The world clock "世界时钟": Beijing and seven financial centres, two rows
// of four, each with its date, time and whether its foreign-exchange
// session is open. Beijing time is the bank-synchronised clock; the labels
// are empty until the first tick.

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

class TClockFM : public QDialog
{
    Q_OBJECT
public:
    // The refresh interval; tests shorten it.
    static inline int TickMs = 1000;

    // `beijingNow` gives Beijing time in days; by default the settings'
    // server clock.
    explicit TClockFM(QWidget *parent = nullptr, std::function<double()> beijingNow = {});

    // Creates the dialog, shows it modally and destroys it.
    static void ShowWorldClock(QWidget *parent);

    struct CityLabels {
        QLabel *name = nullptr;
        QLabel *date = nullptr;
        QLabel *time = nullptr;
        QLabel *session = nullptr;
    };
    QList<CityLabels> Cities;
    QPushButton *BtnClose = nullptr;
    double Beijing = 0;

public slots:
    void Tick();

private:
    std::function<double()> m_now;
    QTimer m_timer;
};
