/*
 * Gives a new order a one-day validity from ProgramToday, and counts its days.
 */
#include "TBargaining.h"
#include "TServerClock.h"

#include "platform/core/Formats.h"

#include <cmath>

TDelegate::TDelegate(TSettings *settings, TAccount *owner) : TBargaining(settings, owner)
{
    BeginDate = ProgramToday();
    EndDate = BeginDate;
}

int TDelegate::ValidDays() const
{
    // floor drops the time of day: BeginDate 10.7 and EndDate 12.2 give 12 - 10 + 1 = 3.
    return int(std::floor(EndDate) - std::floor(BeginDate)) + 1;
}
