// One clock for the whole program: the millisecond counter, pauses, window timers and today's date.
// Tests switch it to manual mode and move it forward, so waiting costs no test time. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace clk {

// Milliseconds since the program started (or the manual clock's value).
int64_t ElapsedMs();
// Pauses the calling thread. In manual mode the clock moves forward by ms at once instead.
void Delay(int ms);
// The current local date and time as seconds since 1970-01-01 00:00:00, counted as if local time
// were UTC (the date values of the program; no time zone arithmetic on them).
int64_t Now();

// Manual mode: ElapsedMs() stands at startMs and Now() at date until moved. 
void SetManual(int64_t startMs, int64_t date);
void SetReal();
bool IsManual();
// Moves the manual clock (milliseconds and date together). Does nothing in real mode.
void Advance(int64_t ms);
void SetManualDate(int64_t date);
// Listeners wake whoever waits on the clock: each is called after every move of the manual clock and
// every switch of the mode. Adding one twice adds it once.
void AddAdvanceListener(void (*listener)());
void RemoveAdvanceListener(void (*listener)());

// Date values (seconds as described at Now()).
int64_t MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
int Year(int64_t date);
int Month(int64_t date);
int Day(int64_t date);
int Hour(int64_t date);
int Minute(int64_t date);
int Second(int64_t date);
int DayOfWeek(int64_t date);   // 0 = Sunday
int DayOfYear(int64_t date);
// Mask tokens: %yyyy %yy %mm %dd %hh %ii %ss; everything else is copied.
std::string FormatDate(const std::string& mask, int64_t date);
// Reads a text written in the mask; returns -1 when it does not fit or is no valid date.
int64_t ParseDate(const std::string& mask, const std::string& text);
// Reads a date as a user types it into a field of that mask: as the mask writes it, with one digit
// for a two-digit part before a separator ("1.3.2026"), or as the digits alone ("30032026"); blanks
// around it are ignored. Parts the mask has not come from base. -1 when it is no valid date.
int64_t ParseTypedDate(const std::string& mask, const std::string& text, int64_t base);
// Days of the month (1..12) in that year; 0 for another month number.
int DaysInMonth(int year, int month);

}  // namespace clk
