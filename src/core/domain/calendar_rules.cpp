/*
 * Works out what a fishing calendar shows, as plain values with no drawing: grid sizes, week
 * bounds, navigation targets, cell and row contents, titles and totals. Weeks start on Monday.
 * Days are handled as calendar dates and turned into local midnights, which are the keys for
 * looking up trips, so a key built another way could miss its trip. monthCells builds on monthGrid
 * and weekRows on weekDays; both take the current time as an argument, so "today" is up to the
 * caller.
 */
#include "domain/calendar_rules.h"

#include "domain/species_names.h"
#include "astro/sun_moon.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

#include "utils/units.h"
#include "utils/weather_codes.h"

QString toString(CalendarViewMode mode)
{
    return mode == CalendarViewMode::month ? QStringLiteral("CalendarViewMode.month")
                                           : QStringLiteral("CalendarViewMode.week");
}

// The parameter is unnamed because the text is the same for each value.
QString toString(CalendarColorMode)
{
    return QStringLiteral("CalendarColorMode.catchCount");
}

namespace calendar {
namespace {

DateTime midnight(const QDate &date)
{
    return DateTime::local(date.year(), date.month(), date.day());
}

const QStringList &monthNames()
{
    static const QStringList names{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

// "d MMM": 9 Jun
QString dayAndMonth(const QDate &date)
{
    return QString::number(date.day()) + QLatin1Char(' ') + monthShortName(date.month());
}

QString firstCharacterUpper(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A character outside the basic plane takes two UTF-16 units; cutting after the first would
    // leave half a character.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper();
}

} // namespace

MonthGrid monthGrid(int year, int month)
{
    const QDate first(year, month, 1);
    MonthGrid grid;
    grid.firstWeekday = first.dayOfWeek();
    // Stepping back one day from the first of the next month gives the month's length, leap years
    // included: February 2024 gives 29.
    grid.days = first.addMonths(1).addDays(-1).day();
    // The firstWeekday - 1 blanks before day 1 plus the days, divided by 7 and rounded up. With 31
    // days starting on a Saturday (6), (6 + 31 - 1 + 6) / 7 = 6 rows; with 28 days starting on a
    // Monday, 34 / 7 = 4.
    grid.rows = (grid.firstWeekday + grid.days - 1 + 6) / 7;
    return grid;
}

DateTime _mondayOfWeek(const DateTime &date)
{
    const QDate day = date.date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Monday moves by 0 days and a Sunday
    // back by 6.
    return midnight(day.addDays(1 - day.dayOfWeek()));
}

DateTime _currentWeekStart(const std::optional<DateTime> &selectedDay, int year, int month)
{
    // The selected day decides the week even when it lies outside the given month. Without one,
    // the week holding the 1st is used, which may begin in the previous month.
    if (selectedDay)
        return _mondayOfWeek(*selectedDay);
    return _mondayOfWeek(DateTime::local(year, month, 1));
}

QList<DateTime> weekDays(const DateTime &start)
{
    QList<DateTime> days;
    days.reserve(7);
    const QDate first = start.date();
    // Days are added to the date and not as 24-hour steps, so a daylight-saving change within the
    // week does not shift the later midnights.
    for (int i = 0; i < 7; ++i)
        days.append(midnight(first.addDays(i)));
    return days;
}

CalendarTripMap _tripsForWeek(const DateTime &start, const CalendarTrips &tripsByDay,
                              const CalendarTrips &weekTripsByDay)
{
    CalendarTripMap week;
    for (const DateTime &day : weekDays(start)) {
        // The first map wins when both hold the day; the second fills the gaps. Days found in
        // neither get no entry in the result.
        const TripWithCatches *trip = tripsByDay.find(day);
        if (!trip)
            trip = weekTripsByDay.find(day);
        if (trip)
            week.emplace(day, *trip);
    }
    return week;
}

Navigation nextMonth(int year, int month)
{
    // December 2024 leads to January 2025. The third value is true only for this change of year,
    // not for a step within the year.
    if (month >= 12)
        return {year + 1, 1, true, std::nullopt};
    return {year, month + 1, false, std::nullopt};
}

Navigation previousMonth(int year, int month)
{
    if (month <= 1)
        return {year - 1, 12, true, std::nullopt};
    return {year, month - 1, false, std::nullopt};
}

Navigation nextWeek(const DateTime &currentWeekStart)
{
    // Year and month follow the new Monday: from 27 January 2025 the next week starts on 3
    // February, so the month becomes 2. A start that is not a Monday is not realigned.
    const QDate start = currentWeekStart.date().addDays(7);
    return {start.year(), start.month(), true, midnight(start)};
}

Navigation previousWeek(const DateTime &currentWeekStart)
{
    const QDate start = currentWeekStart.date().addDays(-7);
    return {start.year(), start.month(), true, midnight(start)};
}

Navigation goToToday(const DateTime &now)
{
    // Converted to local time first, because around midnight the UTC date can be a different day.
    const QDate today = now.toLocal().date();
    return {today.year(), today.month(), true, std::nullopt};
}

Navigation pickMonth(int year, int month)
{
    return {year, month, true, std::nullopt};
}

Stats stats(const CalendarTrips &trips)
{
    Stats result;
    QSet<QString> species;
    for (const auto &[day, trip] : trips.map()) {
        ++result.sessions;
        result.catches += int(trip.catches.size());
        // A catch without a species still counts as a catch but adds no species. The set holds
        // keys, so spellings that share a key count once.
        for (const Catch &c : trip.catches)
            if (c.species)
                species.insert(speciesKey(*c.species));
    }
    result.species = int(species.size());
    return result;
}

QColor countColor(qint64 catchCount)
{
    // Three bands: 0 to 2 catches, 3 to 4, and 5 or more.
    if (catchCount < 3)
        return QColor(0x81, 0xC7, 0x84);
    if (catchCount < 5)
        return QColor(0x4C, 0xAF, 0x50);
    return QColor(0x38, 0x8E, 0x3C);
}

QColor tripBackground(qint64 catchCount, bool selected)
{
    QColor color = countColor(catchCount);
    // Selection changes only the opacity, so the colour still tells the catch band.
    color.setAlpha(selected ? 180 : 100);
    return color;
}

// Cells are filled row by row, and placeholders are appended as default cells. The list therefore
// holds rows * 7 entries, and the cell at a row and column sits at row * 7 + column.
QList<DayCell> monthCells(int year, int month, const CalendarTrips &tripsByDay,
                          const std::optional<DateTime> &selectedDay, const DateTime &now)
{
    const MonthGrid grid = monthGrid(year, month);
    const QDate today = now.toLocal().date();
    const std::optional<QDate> selected =
        selectedDay ? std::optional<QDate>(selectedDay->date()) : std::nullopt;
    QList<DayCell> cells;
    cells.reserve(grid.rows * 7);
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < 7; ++column) {
            DayCell cell;
            const int day = grid.dayAt(row, column);
            if (!grid.isPlaceholder(day)) {
                const QDate date(year, month, day);
                cell.day = day;
                cell.date = midnight(date);
                // Compared as dates, so the time of day in selectedDay does not matter.
                cell.selected = selected && *selected == date;
                cell.today = date == today;
                const astro::MoonPhase phase = astro::moonPhaseOn(date);
                if (astro::isPrincipalPhase(phase))
                    cell.moonPhase = int(phase);
                if (const TripWithCatches *trip = tripsByDay.find(cell.date)) {
                    cell.hasTrip = true;
                    cell.catchCount = int(trip->catches.size());
                    cell.weatherIcon = wmoCodeToIcon(trip->trip.weatherCode).value_or(QString());
                    cell.venueInitial = firstCharacterUpper(trip->trip.venueName.value_or(QString()));
                    // Uses catchCount and selected, so both must be set before this. A day without
                    // a trip keeps the default background even when selected.
                    cell.background = tripBackground(cell.catchCount, cell.selected);
                }
            }
            cells.append(cell);
        }
    }
    return cells;
}

QString temperatureRangeText(const FishingTrip &trip)
{
    // Both ends are needed; with one missing the text is empty rather than half a range. A low of
    // 12 and a high of 19 read "12°-19°".
    if (!trip.temperatureLowCelsius || !trip.temperatureHighCelsius)
        return {};
    return whole(*trip.temperatureLowCelsius) + QStringLiteral("°-") + whole(*trip.temperatureHighCelsius)
           + QStringLiteral("°");
}

// Names the three most caught species with their counts. Pike, Perch, Perch, Roach, Bream gives
// "Perch(2), Pike(1), Roach(1)"; Bream ties with the last two but came later and is cut.
QString speciesSummary(const QList<Catch> &catches)
{
    QList<QPair<QString, int>> counts; // species keys, in order of first occurrence
    // Maps a key to its position in counts, since a hash alone would lose the order of first
    // occurrence.
    QHash<QString, qsizetype> index;
    SpeciesSpellings spellings;
    for (const Catch &c : catches) {
        if (!c.species)
            continue;
        spellings.add(*c.species, c.date);
        const QString key = speciesKey(*c.species);
        const auto it = index.constFind(key);
        if (it == index.constEnd()) {
            index.insert(key, counts.size());
            counts.append({key, 1});
        } else {
            ++counts[*it].second;
        }
    }
    // Keys become display names only now, once the spellings of all catches are collected. From
    // here on, index no longer matches the names in counts.
    for (auto &[name, count] : counts)
        name = spellings.display(name);
    // The sort must be stable so that equal counts keep their order of first occurrence.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (qsizetype i = 0; i < counts.size() && i < 3; ++i)
        parts.append(counts[i].first + QLatin1Char('(') + QString::number(counts[i].second) + QLatin1Char(')'));
    return parts.join(QStringLiteral(", "));
}

QList<WeekRow> weekRows(const DateTime &weekStart, const CalendarTrips &weekTrips,
                        const std::optional<DateTime> &selectedDay, const DateTime &now)
{
    const QDate today = now.toLocal().date();
    const std::optional<QDate> selected =
        selectedDay ? std::optional<QDate>(selectedDay->date()) : std::nullopt;
    QList<WeekRow> rows;
    rows.reserve(7);
    const QList<DateTime> days = weekDays(weekStart);
    for (int i = 0; i < 7; ++i) {
        WeekRow row;
        row.date = days[i];
        const QDate date = row.date.date();
        // The label goes by position, not by date, so weekStart has to be a Monday or labels and
        // dates disagree.
        row.weekdayLabel = weekdayLabels().at(i);
        row.dayOfMonth = date.day();
        row.selected = selected && *selected == date;
        row.today = date == today;
        if (const TripWithCatches *trip = weekTrips.find(row.date)) {
            row.hasTrip = true;
            const QString venue = trip->trip.venueName.value_or(QString());
            // A missing venue name and an empty one get the same text.
            row.venueText = venue.isEmpty() ? QStringLiteral("Unknown venue") : venue;
            row.weatherIcon = wmoCodeToIcon(trip->trip.weatherCode).value_or(QString());
            row.temperatureText = temperatureRangeText(trip->trip);
            row.speciesText = speciesSummary(trip->catches);
            row.catchCountText = catchCountLabel(trip->catches.size());
        }
        rows.append(row);
    }
    return rows;
}

const QStringList &weekdayLabels()
{
    static const QStringList labels{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                    QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                    QStringLiteral("Sun")};
    return labels;
}

QString monthShortName(int month)
{
    // Guards the list access below, which must not be given an index outside 0 to 11.
    if (month < 1 || month > 12)
        return {};
    return monthNames().at(month - 1).left(3);
}

QString monthTitle(int year, int month)
{
    if (month < 1 || month > 12)
        return {};
    return monthNames().at(month - 1) + QLatin1Char(' ') + QString::number(year);
}

QString weekTitle(const DateTime &weekStart)
{
    const QDate start = weekStart.date();
    // The year shown is that of the Sunday: the week from 30 December 2024 reads "30 Dec - 5 Jan
    // 2025".
    const QDate sunday = start.addDays(6);
    return dayAndMonth(start) + QStringLiteral(" - ") + dayAndMonth(sunday) + QLatin1Char(' ')
           + QString::number(sunday.year());
}

bool pickerCanGoBack(int shownYear)
{
    return shownYear > kPickerFirstYear;
}

bool pickerCanGoForward(int shownYear, int currentYear)
{
    // The picker reaches one year past the current one: in 2025 it can move on to 2026 but no
    // further.
    return shownYear < currentYear + 1;
}

int pickerHighlightedMonth(int shownYear, int initialYear, int initialMonth)
{
    // 0 matches no month, so years other than the initial one show no highlight.
    return shownYear == initialYear ? initialMonth : 0;
}

} // namespace calendar
