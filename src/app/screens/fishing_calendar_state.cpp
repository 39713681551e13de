/*
 * Turns trips keyed by day into what a month grid, a week list and a month picker show. The
 * calendarqml functions convert between QML values and local days, and the setters store the
 * converted inputs. FishingCalendarState gathers changes in refresh(), which lays out cells, week
 * trips and statistics together and then signals what moved. Its navigation announces the new
 * year, month and day, and relies on the owner to hand back the selection and trips. The week
 * model and the state each use a replaceable clock and a single-shot timer to move "today" after
 * midnight.
 */
#include "fishing_calendar_state.h"

#include "astro/sun_moon.h"

#include <QJSValue>

#include <algorithm>

#include "models/catch.h"

namespace calendarqml {
namespace {
// Values from QML script can arrive wrapped in a QJSValue; without unwrapping, the type
// comparisons in the callers would not match.
QVariant unwrap(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}
} // namespace

// Anything that is not a CalendarTrips, such as null or undefined, gives empty trips, so binding
// such a value clears the calendar.
CalendarTrips tripsFromVariant(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() == QMetaType::fromType<CalendarTrips>())
        return v.value<CalendarTrips>();
    return {};
}

// Accepts a date-time or a plain date, and gives no day for other types, strings included, or for
// invalid values. The conversion to local time comes before the time is dropped: 23:30 UTC on 30
// June is 1 July for a user at UTC+1.
std::optional<DateTime> dayFromVariant(const QVariant &value)
{
    const QVariant v = unwrap(value);
    QDate date;
    if (v.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        date = dt.toLocalTime().date();
    } else if (v.metaType() == QMetaType::fromType<QDate>()) {
        date = v.toDate();
    }
    if (!date.isValid())
        return std::nullopt;
    return DateTime::local(date.year(), date.month(), date.day());
}

QVariant dayToVariant(const std::optional<DateTime> &day)
{
    // A null pointer value reaches QML as null, whereas an empty QVariant would arrive as
    // undefined.
    if (!day)
        return QVariant::fromValue(nullptr);
    return day->toQDateTime();
}
} // namespace calendarqml

namespace {
// Milliseconds until just after the next local midnight, when "today" moves.
int msecsToNextMidnight(const DateTime &now)
{
    const QDateTime current = now.toLocal().toQDateTime();
    const QDateTime next(current.date().addDays(1), QTime(0, 0, 1));
    // At 23:59:50 this gives 11000 ms, as the target is one second past midnight. The upper bound
    // leaves room for a 25-hour day when clocks go back, and the lower one keeps the timer from
    // firing in a tight loop.
    return int(std::clamp<qint64>(current.msecsTo(next), 1000, 25 * 3600 * 1000));
}
} // namespace

// --- CalendarCellModel -------------------------------------------------------------------------

void CalendarCellModel::setCells(const QList<calendar::DayCell> &cells)
{
    const qsizetype oldCount = m_cells.size();
    const qsizetype newCount = cells.size();
    const qsizetype common = std::min(oldCount, newCount);
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype i = 0; i < common; ++i) {
        if (!(m_cells[i] == cells[i])) {
            if (firstChanged < 0)
                firstChanged = i;
            lastChanged = i;
        }
    }
    if (newCount < oldCount) {
        beginRemoveRows({}, int(newCount), int(oldCount - 1));
        m_cells = cells;
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, int(oldCount), int(newCount - 1));
        m_cells = cells;
        endInsertRows();
    } else {
        m_cells = cells;
    }
    // Sent after the row change has ended, when the model already holds the new cells. One range
    // covers the changes: if cells 3 and 20 differ, rows 3 to 20 are reported. Both ends lie in
    // the shared part, so the indexes exist in the new list.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(int(firstChanged)), index(int(lastChanged)));
}

int CalendarCellModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant CalendarCellModel::data(const QModelIndex &index, int role) const
{
    // Guards the list access below: an index that is out of range or has a parent gives an empty
    // value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const calendar::DayCell &cell = m_cells[index.row()];
    switch (role) {
    case DayRole: return cell.day;
    // A cell with day 0 is a placeholder, so it gives an invalid date instead of whatever its date
    // field holds.
    case DateRole: return cell.day > 0 ? cell.date.toQDateTime() : QDateTime();
    case PlaceholderRole: return cell.day == 0;
    case HasTripRole: return cell.hasTrip;
    case CatchCountRole: return cell.catchCount;
    case SelectedRole: return cell.selected;
    case TodayRole: return cell.today;
    case WeatherIconRole: return cell.weatherIcon;
    case VenueInitialRole: return cell.venueInitial;
    case MoonPhaseRole: return cell.moonPhase;
    // A negative phase means there is none; it must be caught before the cast to the enum.
    case MoonPhaseNameRole: return cell.moonPhase < 0 ? QString() : astro::moonPhaseName(astro::MoonPhase(cell.moonPhase));
    case TripColorRole: return cell.hasTrip ? cell.background : QColor(Qt::transparent);
    default: return {};
    }
}

QHash<int, QByteArray> CalendarCellModel::roleNames() const
{
    // QML delegates bind to these names, so a role added to data() needs an entry here too.
    return {{DayRole, "day"},
            {DateRole, "date"},
            {PlaceholderRole, "placeholder"},
            {HasTripRole, "hasTrip"},
            {CatchCountRole, "catchCount"},
            {SelectedRole, "selected"},
            {TodayRole, "today"},
            {WeatherIconRole, "weatherIcon"},
            {VenueInitialRole, "venueInitial"},
            {MoonPhaseRole, "moonPhase"},
            {MoonPhaseNameRole, "moonPhaseName"},
            {TripColorRole, "tripColor"}};
}

// --- CalendarWeekModel -------------------------------------------------------------------------

CalendarWeekModel::CalendarWeekModel(QObject *parent)
    : QAbstractListModel(parent), m_start(calendar::_mondayOfWeek(DateTime::now())),
      m_clock([] { return DateTime::now(); })
{
    // Single-shot because rebuild() starts it again with a newly computed delay, as the time to
    // the next midnight varies.
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &CalendarWeekModel::rebuild);
    rebuild();
}

QDateTime CalendarWeekModel::weekStart() const
{
    return m_start.toQDateTime();
}

void CalendarWeekModel::setWeekStart(const QDateTime &start)
{
    const std::optional<DateTime> day = calendarqml::dayFromVariant(start);
    // An invalid date leaves the current week in place. A valid one is kept as the day given; it
    // is not moved to a Monday here.
    if (!day || *day == m_start)
        return;
    m_start = *day;
    rebuild();
    Q_EMIT inputsChanged();
}

void CalendarWeekModel::setTripsByDay(const QVariant &trips)
{
    m_tripsVariant = trips;
    m_trips = calendarqml::tripsFromVariant(trips);
    // The trips are not compared with the old ones. rebuild() compares the finished rows instead,
    // so equal trips cause no dataChanged.
    rebuild();
    Q_EMIT inputsChanged();
}

void CalendarWeekModel::setSelectedDay(const QVariant &day)
{
    const std::optional<DateTime> selected = calendarqml::dayFromVariant(day);
    if (selected == m_selected)
        return;
    m_selected = selected;
    rebuild();
    Q_EMIT inputsChanged();
}

void CalendarWeekModel::setClock(std::function<DateTime()> clock)
{
    m_clock = std::move(clock);
    rebuild();
}

void CalendarWeekModel::rebuild()
{
    const DateTime now = m_clock();
    QList<calendar::WeekRow> rows = calendar::weekRows(m_start, m_trips, m_selected, now);
    // Rows are inserted on the first fill only. Later rebuilds overwrite them in place and
    // announce no insertion or removal, so this relies on weekRows() returning the same number of
    // rows each time.
    if (m_rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size() - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else if (rows != m_rows) {
        m_rows = std::move(rows);
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)));
    }
    // Started again on each rebuild, even when no row changed, from the same time the rows were
    // built with. If the timer fires early, the next rebuild simply waits out the rest.
    m_midnight.start(msecsToNextMidnight(now));
}

int CalendarWeekModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CalendarWeekModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const calendar::WeekRow &row = m_rows[index.row()];
    switch (role) {
    case DateRole: return row.date.toQDateTime();
    case WeekdayLabelRole: return row.weekdayLabel;
    case DayOfMonthRole: return row.dayOfMonth;
    case SelectedRole: return row.selected;
    case TodayRole: return row.today;
    case HasTripRole: return row.hasTrip;
    case VenueTextRole: return row.venueText;
    case WeatherIconRole: return row.weatherIcon;
    case TemperatureTextRole: return row.temperatureText;
    case SpeciesTextRole: return row.speciesText;
    case CatchCountTextRole: return row.catchCountText;
    default: return {};
    }
}

QHash<int, QByteArray> CalendarWeekModel::roleNames() const
{
    return {{DateRole, "date"},
            {WeekdayLabelRole, "weekdayLabel"},
            {DayOfMonthRole, "dayOfMonth"},
            {SelectedRole, "selected"},
            {TodayRole, "today"},
            {HasTripRole, "hasTrip"},
            {VenueTextRole, "venueText"},
            {WeatherIconRole, "weatherIcon"},
            {TemperatureTextRole, "temperatureText"},
            {SpeciesTextRole, "speciesText"},
            {CatchCountTextRole, "catchCountText"}};
}

// --- FishingCalendarState ----------------------------------------------------------------------

FishingCalendarState::FishingCalendarState(QObject *parent)
    : QObject(parent), m_clock([] { return DateTime::now(); })
{
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, [this] { refresh(); });
    refresh();
}

void FishingCalendarState::componentComplete()
{
    // Set before refresh(), which would otherwise only note the request. Holding layouts back
    // until here means the initial properties are laid out once, together.
    m_complete = true;
    m_ownYear = m_year;
    m_ownMonth = m_month;
    refresh();
}

void FishingCalendarState::setYear(int year)
{
    if (year == m_year)
        return;
    m_year = year;
    // The own year follows the input until completion, and afterwards only while navigation is
    // hidden. With navigation shown, the user's place is kept: after browsing to 2024, an input of
    // 2025 is stored in m_year but m_ownYear stays 2024.
    if (!m_complete || !m_showNavigation)
        m_ownYear = year;
    Q_EMIT inputsChanged();
    if (!m_showNavigation)
        refresh();
}

void FishingCalendarState::setMonth(int month)
{
    // A month outside 1 to 12 is dropped and the last accepted one stays.
    if (month == m_month || month < 1 || month > 12)
        return;
    m_month = month;
    if (!m_complete || !m_showNavigation)
        m_ownMonth = month;
    Q_EMIT inputsChanged();
    if (!m_showNavigation)
        refresh();
}

void FishingCalendarState::setTripsByDay(const QVariant &trips)
{
    m_tripsVariant = trips;
    m_trips = calendarqml::tripsFromVariant(trips);
    Q_EMIT inputsChanged();
    refresh();
}

void FishingCalendarState::setWeekTripsByDay(const QVariant &trips)
{
    m_weekTripsVariant = trips;
    m_weekInput = calendarqml::tripsFromVariant(trips);
    Q_EMIT inputsChanged();
    refresh();
}

void FishingCalendarState::setSelectedDay(const QVariant &day)
{
    const std::optional<DateTime> selected = calendarqml::dayFromVariant(day);
    // Two empty selections compare equal, so clearing twice does nothing. A real change can also
    // move the week, since currentWeekStart() is worked out from the selection.
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT inputsChanged();
    refresh();
}

void FishingCalendarState::setShowNavigation(bool show)
{
    if (show == m_showNavigation)
        return;
    m_showNavigation = show;
    Q_EMIT inputsChanged();
    refresh();
}

void FishingCalendarState::setViewMode(ViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    // No refresh() is needed: it prepares the month cells and the week trips in either mode, so
    // only the texts that depend on the mode change.
    Q_EMIT viewModeChanged();
    Q_EMIT titleChanged();
}

QString FishingCalendarState::viewModeText() const
{
    return toString(m_viewMode == Month ? CalendarViewMode::month : CalendarViewMode::week);
}

DateTime FishingCalendarState::currentWeekStart() const
{
    // Worked out on each call and not stored as a position of its own, so the week moves only when
    // the selection or the active month does.
    return calendar::_currentWeekStart(m_selected, activeYear(), activeMonth());
}

QString FishingCalendarState::title() const
{
    return m_viewMode == Month ? calendar::monthTitle(activeYear(), activeMonth())
                               : calendar::weekTitle(currentWeekStart());
}

QString FishingCalendarState::previousToolTip() const
{
    return m_viewMode == Month ? QStringLiteral("Previous month") : QStringLiteral("Previous week");
}

QString FishingCalendarState::nextToolTip() const
{
    return m_viewMode == Month ? QStringLiteral("Next month") : QStringLiteral("Next week");
}

QString FishingCalendarState::viewToggleToolTip() const
{
    return m_viewMode == Month ? QStringLiteral("Week view") : QStringLiteral("Month view");
}

QString FishingCalendarState::viewToggleIcon() const
{
    return m_viewMode == Month ? QStringLiteral("view_week") : QStringLiteral("calendar_view_month");
}

void FishingCalendarState::_nextMonth()
{
    navigate(calendar::nextMonth(m_ownYear, m_ownMonth));
}

void FishingCalendarState::_previousMonth()
{
    navigate(calendar::previousMonth(m_ownYear, m_ownMonth));
}

void FishingCalendarState::_nextWeek()
{
    // The step carries a day to select. m_selected is not set here: the owner receives the day
    // through selectedDayNavigated() and has to pass it back through setSelectedDay().
    navigate(calendar::nextWeek(currentWeekStart()));
}

void FishingCalendarState::_previousWeek()
{
    navigate(calendar::previousWeek(currentWeekStart()));
}

void FishingCalendarState::_goToToday()
{
    navigate(calendar::goToToday(m_clock()));
}

void FishingCalendarState::pickMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return;
    navigate(calendar::pickMonth(year, month));
}

void FishingCalendarState::previous()
{
    if (m_viewMode == Month)
        _previousMonth();
    else
        _previousWeek();
}

void FishingCalendarState::next()
{
    if (m_viewMode == Month)
        _nextMonth();
    else
        _nextWeek();
}

void FishingCalendarState::toggleViewMode()
{
    setViewMode(m_viewMode == Month ? Week : Month);
}

void FishingCalendarState::setClock(std::function<DateTime()> clock)
{
    m_clock = std::move(clock);
    refresh();
}

void FishingCalendarState::navigate(const calendar::Navigation &step)
{
    // The caller usually answers the signals by handing in the new month's trips and selection:
    // those changes and the own month's are laid out once, after the last signal.
    ++m_batch;
    // Set before the signals, so that slots already find the new own month.
    m_ownYear = step.year;
    m_ownMonth = step.month;
    m_pending = true;
    if (step.notifyYear)
        Q_EMIT yearNavigated(step.year);
    Q_EMIT monthNavigated(step.month);
    Q_EMIT selectedDayNavigated(calendarqml::dayToVariant(step.selectedDay));
    // Must come before refresh(), which holds back while the count is above zero. A count also
    // covers a slot that navigates again: it goes 1, 2, 1, the inner refresh() only leaves a note,
    // and the outer one does the layout at 0.
    --m_batch;
    refresh();
}

// Recomputes all that is shown from the stored inputs, compares it with what was shown before and
// emits signals only for the parts that differ. The order matters: compare, store, then signal.
void FishingCalendarState::refresh()
{
    if (!m_complete || m_batch > 0) {
        m_pending = true;
        return;
    }
    m_pending = false;
    // Read once, so the cells and the timer agree on the day even if midnight passes during the
    // layout.
    const DateTime now = m_clock();

    const int year = activeYear();
    const int month = activeMonth();
    const bool monthMoved = year != m_shownYear || month != m_shownMonth;
    m_shownYear = year;
    m_shownMonth = month;
    m_cells.setCells(calendar::monthCells(year, month, m_trips, m_selected, now));

    const DateTime start = currentWeekStart();
    CalendarTripMap week = calendar::_tripsForWeek(start, m_trips, m_weekInput);
    // The start is compared as well as the trips, because two different weeks without trips have
    // equal maps.
    const bool weekMoved = start != m_shownWeekStart || week != m_weekTrips.map();
    if (weekMoved) {
        m_shownWeekStart = start;
        m_weekTrips = CalendarTrips(std::move(week));
    }

    // Counted over m_trips, not over the week's trips, so moving the week alone leaves the
    // statistics as they are.
    const calendar::Stats stats = calendar::stats(m_trips);
    const bool statsMoved = !(stats == m_stats);
    m_stats = stats;

    // The signals wait until the month, week and statistics are all stored, so a slot that reads
    // one property after another does not see a mix of old and new.
    if (monthMoved)
        Q_EMIT activeMonthChanged();
    if (weekMoved)
        Q_EMIT weekChanged();
    if (monthMoved || weekMoved)
        Q_EMIT titleChanged();
    if (statsMoved)
        Q_EMIT statsChanged();
    m_midnight.start(msecsToNextMidnight(now));
}

// --- MonthYearPickerState ----------------------------------------------------------------------

void MonthYearPickerState::setInitialYear(int year)
{
    if (year == m_initialYear)
        return;
    m_initialYear = year;
    // A new initial year also moves the page shown. Setting the same year again does not: with
    // 2024 set and the user browsed back to 2022, another 2024 leaves 2022 showing until reset().
    m_shownYear = year;
    Q_EMIT changed();
}

void MonthYearPickerState::setInitialMonth(int month)
{
    if (month == m_initialMonth)
        return;
    m_initialMonth = month;
    Q_EMIT changed();
}

bool MonthYearPickerState::canGoForward() const
{
    // The clock is read on each call, so the limit follows the current local year while the picker
    // stays open.
    return calendar::pickerCanGoForward(m_shownYear, m_clock().toLocal().year());
}

QStringList MonthYearPickerState::monthLabels() const
{
    QStringList labels;
    for (int m = 1; m <= 12; ++m)
        labels.append(calendar::monthShortName(m));
    return labels;
}

void MonthYearPickerState::previousYear()
{
    // Tested here too and not left to the button, so a call at the limit changes nothing and emits
    // nothing.
    if (!canGoBack())
        return;
    --m_shownYear;
    Q_EMIT changed();
}

void MonthYearPickerState::nextYear()
{
    if (!canGoForward())
        return;
    ++m_shownYear;
    Q_EMIT changed();
}

void MonthYearPickerState::reset()
{
    m_shownYear = m_initialYear;
    Q_EMIT changed();
}

// --- CalendarTripData --------------------------------------------------------------------------

QVariant CalendarTripData::fromList(const QVariantList &trips) const
{
    CalendarTripMap map;
    for (const QVariant &entry : trips) {
        const QVariantMap fields = (entry.metaType() == QMetaType::fromType<QJSValue>()
                                        ? entry.value<QJSValue>().toVariant()
                                        : entry)
                                       .toMap();
        const std::optional<DateTime> day = calendarqml::dayFromVariant(fields.value(QStringLiteral("day")));
        if (!day)
            continue;
        TripWithCatches trip;
        trip.trip.date = *day;
        const QString venue = fields.value(QStringLiteral("venueName")).toString();
        // An empty name leaves venueName unset, so a missing venue and an empty text are treated
        // alike.
        if (!venue.isEmpty())
            trip.trip.venueName = venue;
        auto number = [&fields](const char *key) -> std::optional<double> {
            const QVariant v = fields.value(QLatin1String(key));
            bool ok = false;
            const double d = v.toDouble(&ok);
            // A missing, null or non-numeric value gives no number, while 0 is kept: a low of 0
            // degrees differs from no reading.
            return v.isValid() && !v.isNull() && ok ? std::optional<double>(d) : std::nullopt;
        };
        if (const auto code = number("weatherCode"))
            trip.trip.weatherCode = int(*code);
        trip.trip.temperatureLowCelsius = number("temperatureLow");
        trip.trip.temperatureHighCelsius = number("temperatureHigh");
        for (const QVariant &c : fields.value(QStringLiteral("catches")).toList()) {
            Catch fish;
            fish.date = *day;
            const QString species = c.isNull() ? QString() : c.toString();
            // A null or empty species still adds a catch, just without a species, so ["Pike",
            // null] counts as two catches.
            if (!species.isEmpty())
                fish.species = species;
            trip.catches.append(fish);
        }
        map.emplace(*day, std::move(trip));
    }
    // Wrapped as CalendarTrips because tripsFromVariant() recognises exactly that type.
    return QVariant::fromValue(CalendarTrips(std::move(map)));
}
