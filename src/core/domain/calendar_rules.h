#pragma once
// The rules of the calendar widgets as pure functions: the month grid (Monday first), the week
// start, the trips of a week, the navigation steps, the statistics, the texts of day cells and
// week rows, and the titles. The QML calendar only lays these values out.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/calendar_trips.h"
#include "utils/dates.h"

enum class CalendarViewMode { month, week };
enum class CalendarColorMode { catchCount };
QString toString(CalendarViewMode mode);  // "CalendarViewMode.month"
QString toString(CalendarColorMode mode); // "CalendarColorMode.catchCount"

namespace calendar {

// The month grid: `rows` rows of 7 columns, Monday first.
struct MonthGrid {
    int firstWeekday = 1; // weekday of the 1st, 1 = Monday … 7 = Sunday
    int days = 0;         // days in the month
    int rows = 0;         // ⌈(firstWeekday + days − 1) / 7⌉
    // The day number in row r, column c (from 0); below 1 or above `days` is a placeholder.
    int dayAt(int row, int column) const { return 7 * row + column - firstWeekday + 2; }
    bool isPlaceholder(int day) const { return day < 1 || day > days; }
};
MonthGrid monthGrid(int year, int month);

// Local midnight of the Monday of the week holding `date` (its calendar day as it states it).
DateTime _mondayOfWeek(const DateTime &date);
// The week the week mode shows: that of the selected day, else that of the 1st of the month.
DateTime _currentWeekStart(const std::optional<DateTime> &selectedDay, int year, int month);
// The seven days from `start` (local midnight each) that have a trip. Each day is looked up in
// `tripsByDay` (the shown month) and then in `weekTripsByDay`, the caller's trips of the days
// around the month, so that days of the neighbouring month show their trips too.
CalendarTripMap _tripsForWeek(const DateTime &start, const CalendarTrips &tripsByDay,
                              const CalendarTrips &weekTripsByDay = {});
// The seven days from `start`, each at local midnight (calendar days, whatever the DST changes).
QList<DateTime> weekDays(const DateTime &start);

// One navigation step: the calendar's own year and month afterwards and the callbacks it calls,
// in this order: year (only when `notifyYear`), month, then the selected day (none or a day).
struct Navigation {
    int year = 0;
    int month = 0;
    bool notifyYear = true;
    std::optional<DateTime> selectedDay;
    bool operator==(const Navigation &) const = default;
};
Navigation nextMonth(int year, int month);
Navigation previousMonth(int year, int month);
Navigation nextWeek(const DateTime &currentWeekStart);
Navigation previousWeek(const DateTime &currentWeekStart);
Navigation goToToday(const DateTime &now);
Navigation pickMonth(int year, int month);

// The statistics bar, over the whole map of trips.
struct Stats {
    int sessions = 0;
    int catches = 0;
    int species = 0; // distinct species, catches without one skipped
    bool operator==(const Stats &) const = default;
};
Stats stats(const CalendarTrips &trips);

// Colour of a day with a trip of `catchCount` catches: fewer than 3, 3 or 4, 5 and more.
QColor countColor(qint64 catchCount);
// The day cell's background with a trip: the count colour at alpha 180 selected, 100 otherwise.
QColor tripBackground(qint64 catchCount, bool selected);

// One cell of the month grid. Placeholders have day 0 and nothing else.
struct DayCell {
    int day = 0;
    DateTime date; // local midnight; placeholders: none
    bool hasTrip = false;
    int catchCount = 0;
    bool selected = false;
    bool today = false;
    QString weatherIcon;  // "" when the trip has no code with an icon
    QString venueInitial; // first character of the venue name, upper-cased; "" without venue
    QColor background;    // tripBackground; invalid without a trip (the cell then draws hover only)
    // The moon phase (astro::MoonPhase) on the local days of New Moon, First Quarter, Full Moon
    // and Last Quarter; -1 on the other days and placeholders.
    int moonPhase = -1;
    bool operator==(const DayCell &) const = default;
};
QList<DayCell> monthCells(int year, int month, const CalendarTrips &tripsByDay,
                          const std::optional<DateTime> &selectedDay, const DateTime &now);

// One row of the week view.
struct WeekRow {
    DateTime date; // local midnight
    QString weekdayLabel; // "Mon" … "Sun"
    int dayOfMonth = 0;
    bool selected = false;
    bool today = false;
    bool hasTrip = false;
    QString venueText;       // venueName or "Unknown venue"
    QString weatherIcon;     // "" when none
    QString temperatureText; // "12°-18°", "" unless both temperatures are present
    QString speciesText;     // "Perch(3), Pike(1)", "" when no catch has a species
    QString catchCountText;  // catchCountLabel of the catches
    bool operator==(const WeekRow &) const = default;
};
QList<WeekRow> weekRows(const DateTime &weekStart, const CalendarTrips &weekTrips,
                        const std::optional<DateTime> &selectedDay, const DateTime &now);

// Week row texts.
QString temperatureRangeText(const FishingTrip &trip); // "12°-18°", Celsius always
QString speciesSummary(const QList<Catch> &catches);   // the three most caught, "Perch(3), Pike(1)"

const QStringList &weekdayLabels(); // "Mon" … "Sun"
QString monthShortName(int month);  // "MMM": "Jun"
QString monthTitle(int year, int month);     // "yMMMM": "June 2025"
QString weekTitle(const DateTime &weekStart); // "30 Jun - 6 Jul 2025"

// The month and year picker: its year buttons and which cell is highlighted.
inline constexpr int kPickerFirstYear = 2000;
bool pickerCanGoBack(int shownYear);
bool pickerCanGoForward(int shownYear, int currentYear);
// The month to highlight in the shown year (that of the initial month and year), or 0.
int pickerHighlightedMonth(int shownYear, int initialYear, int initialMonth);

} // namespace calendar
