/*
 * Backs a page that shows the trip of one day, and runs the edits made there. refresh() looks up
 * the trip for currentDay() and its venue, keeps them in m_entry and m_venue, and emits changed();
 * the page's texts, lists and map data are derived from these when read. Edits run as detached
 * coroutines that write through the notifiers and do not patch m_entry themselves; a change
 * signalled by the trip filter or venue list leads back to refresh(). Since the page or a notifier
 * can be gone when a coroutine resumes, each one copies its data and takes QPointers before it
 * first waits.
 */
#include "trip_detail_state.h"
#include "catch_deletion.h"
#include "follow_source.h"

#include "domain/venue_profile.h"

#include <algorithm>

#include "domain/spatial.h"
#include "domain/trip_page.h"
#include "domain/trip_texts.h"
#include "domain/trip_venue_match.h"
#include "domain/trip_weather.h"
#include "exceptions/validation_exception.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "utils/units.h"
#include "venues/portal_links.h"

namespace {
QVariantMap pointValue(double latitude, double longitude)
{
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}

// An empty optional becomes an invalid QVariant, which QML sees as undefined. intOf() turns that
// back into nullopt, so an unset field survives the way through the weather form.
QVariant optionalInt(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Runs an action of the page to its end; a failure is logged and shown: the journal's own message
// when it refused the change, otherwise `sentence`.
QCoro::Task<void> showingFailure(QCoro::Task<void> action, QPointer<Prompts> prompts, QString logText, QString sentence)
{
    // The parameters are taken by value so that the coroutine frame owns them while the action is
    // suspended.
    std::optional<QString> message;
    try {
        co_await std::move(action);
    } catch (const ValidationException &e) {
        Log::warn(TripDetailState::kTag, logText, e);
        message = e.message();
    } catch (const std::exception &e) {
        Log::error(TripDetailState::kTag, logText, e);
        message = sentence;
    }
    // The prompts object may have been destroyed while the action ran; the failure is then only
    // logged.
    if (message && prompts)
        prompts->message(*message);
}

// Keeps "not set" apart from zero: 0 is returned as a number, while undefined, null and text such
// as "abc" give nullopt.
std::optional<int> intOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}
} // namespace

TripDetailState::TripDetailState(QObject *parent) : QObject(parent) {}

void TripDetailState::setTripFilters(TripFilterState *value)
{
    // Besides storing the pointer, this names refresh() as the handler for tripsChanged, so later
    // changes reach the page. The refresh() below takes in the trips the new source already holds.
    if (!followSource(m_tripFilters, value, this, &TripFilterState::tripsChanged, &TripDetailState::refresh))
        return;
    Q_EMIT inputsChanged();
    refresh();
}

void TripDetailState::setTrips(FishingTripNotifier *value)
{
    // This notifier is used by the actions for writing and supplies nothing that is displayed, so
    // no refresh follows.
    if (m_trips == value)
        return;
    m_trips = value;
    Q_EMIT inputsChanged();
}

void TripDetailState::setCatches(CatchNotifier *value)
{
    if (m_catches == value)
        return;
    m_catches = value;
    Q_EMIT inputsChanged();
}

void TripDetailState::setVenues(VenueListNotifier *value)
{
    if (!followSource(m_venues, value, this, &VenueListNotifier::venuesChanged, &TripDetailState::refresh))
        return;
    Q_EMIT inputsChanged();
    refresh();
}

void TripDetailState::setSettings(SettingsNotifier *value)
{
    // Settings decide the units and the map tiles, not which trip is found, so changed() is enough
    // and no new lookup is made.
    if (!followSource(m_settings, value, this, &SettingsNotifier::stateChanged, &TripDetailState::changed))
        return;
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

void TripDetailState::setPrompts(Prompts *value)
{
    if (m_prompts == value)
        return;
    m_prompts = value;
    Q_EMIT inputsChanged();
}

void TripDetailState::setPlatform(PlatformAccess *value)
{
    if (m_platform == value)
        return;
    m_platform = value;
    Q_EMIT inputsChanged();
}

void TripDetailState::setDay(const QDateTime &value)
{
    if (m_day == value)
        return;
    m_day = value;
    Q_EMIT inputsChanged();
    // While a day list is set, currentDay() passes over m_day, and this finds the same trip again.
    refresh();
}

QVariantList TripDetailState::days() const
{
    QVariantList out;
    for (const QDateTime &d : m_days)
        out.append(d);
    return out;
}

void TripDetailState::setDays(const QVariantList &value)
{
    QList<QDateTime> next;
    // An element that is not a date becomes an invalid QDateTime and keeps its place in the list;
    // refresh() then finds no trip for it.
    for (const QVariant &v : value)
        next.append(v.toDateTime());
    // An equal list returns here and leaves m_index alone, so the user stays on the day they paged
    // to.
    if (next == m_days)
        return;
    m_days = next;
    // An index from the old list would point to an unrelated day in the new one.
    m_index = 0;
    Q_EMIT inputsChanged();
    refresh();
}

UnitSystem TripDetailState::units() const
{
    return m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
}

QDateTime TripDetailState::currentDay() const
{
    // The list takes precedence over the single day. The empty check must come first, as the upper
    // bound would otherwise be -1, below the lower one, which std::clamp does not allow. With
    // three days an index of 5 would be read as 2.
    if (!m_days.isEmpty())
        return m_days.at(std::clamp(m_index, 0, int(m_days.size()) - 1));
    return m_day;
}

void TripDetailState::refresh()
{
    // Stays empty when there is no filter, no valid day or no match, which clears the trip shown
    // before.
    std::optional<TripWithCatches> entry;
    const QDateTime shown = currentDay();
    if (m_tripFilters && shown.isValid()) {
        const QDate date = shown.date();
        for (const TripWithCatches &candidate : m_tripFilters->tripList()) {
            // Calendar dates are compared, so the time of day plays no part. The first match in
            // the filter's order wins.
            if (candidate.trip.date.toQDateTime().date() == date) {
                entry = candidate;
                break;
            }
        }
    }
    // This is a copy, so it stays usable when the filter's list changes later.
    m_entry = std::move(entry);
    // Has to follow the assignment above, since the venue is looked up for the new trip. Without a
    // trip or a venue list the old venue is dropped.
    m_venue = m_entry && m_venues ? tripVenue(m_entry->trip, m_venues->venues()) : std::nullopt;
    Q_EMIT changed();
}

QString TripDetailState::positionText() const
{
    // The index counts from zero and the text from one: index 0 of three days reads "1 / 3".
    return hasList() ? QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(m_days.size())
                     : QString();
}

void TripDetailState::goPrevious()
{
    // Checked before the step, so that m_index does not run off the start of the list.
    if (!canGoPrevious())
        return;
    --m_index;
    refresh();
}

void TripDetailState::goNext()
{
    if (!canGoNext())
        return;
    ++m_index;
    refresh();
}

QString TripDetailState::title() const
{
    // A day without a trip still gets its date as the heading; the text is empty only if the day
    // is invalid too.
    if (m_entry)
        return formatDateYMMMd(m_entry->trip.date);
    const QDateTime shown = currentDay();
    return shown.isValid() ? formatDateYMMMd(DateTime::fromQDateTime(shown)) : QString();
}

QString TripDetailState::venueName() const
{
    return m_entry ? m_entry->trip.venueName.value_or(QString()) : QString();
}

bool TripDetailState::hasWeather() const
{
    return m_entry && hasWeatherSummary(m_entry->trip);
}

QString TripDetailState::weatherSummary() const
{
    return m_entry ? weatherSummaryText(m_entry->trip, units()) : QString();
}

QVariantList TripDetailState::weatherChips() const
{
    QVariantList out;
    if (!m_entry)
        return out;
    for (const WeatherChip &chip : weatherDetailChips(m_entry->trip, units()))
        out.append(QVariantMap{{QStringLiteral("icon"), chip.icon}, {QStringLiteral("text"), chip.text}});
    return out;
}

QString TripDetailState::catchCountText() const
{
    // Without a trip the label is made for a count of zero, not left empty.
    return catchCountLabel(m_entry ? m_entry->catches.size() : 0);
}

QStringList TripDetailState::catchIds() const
{
    QStringList ids;
    if (m_entry)
        for (const Catch &c : m_entry->catches)
            ids.append(c.id);
    return ids;
}

QVariantList TripDetailState::catchTimes() const
{
    QVariantList out;
    if (m_entry)
        for (const Catch &c : m_entry->catches)
            out.append(QVariantMap{{QStringLiteral("title"), c.title}, {QStringLiteral("date"), c.date.toQDateTime()}});
    return out;
}

bool TripDetailState::mapTilesEnabled() const
{
    return m_settings ? m_settings->state().mapTilesEnabled : true;
}

QVariantList TripDetailState::catchPoints() const
{
    QVariantList out;
    if (m_entry)
        for (const Catch &c : m_entry->catches)
            out.append(pointValue(c.latitude, c.longitude));
    return out;
}

QVariantList TripDetailState::boundary() const
{
    QVariantList out;
    // This check has to pass before m_venue and its optional points are dereferenced below.
    if (hasDrawableBoundary(m_venue))
        for (const BoundaryPoint &p : *m_venue->boundaryPoints)
            out.append(pointValue(p[0], p[1]));
    return out;
}

bool TripDetailState::boundaryIsArea() const
{
    return m_venue && m_venue->isAreaType();
}

QString TripDetailState::boundaryColor() const
{
    return m_venue ? venueTypeColorHex(m_venue->type) : QString();
}

QVariantMap TripDetailState::mapView() const
{
    if (!m_entry)
        return {};
    // The points to fit are gathered from the trip with its catches and the venue, then centre and
    // zoom are worked out from them and the trip.
    const TripMapView view = tripMapView(m_entry->trip, tripMapPoints(*m_entry, m_venue));
    QVariantList fit;
    for (const GeoPosition &p : view.fit)
        fit.append(pointValue(p.latitude, p.longitude));
    return {{QStringLiteral("latitude"), view.centre.latitude},
            {QStringLiteral("longitude"), view.centre.longitude},
            {QStringLiteral("zoom"), view.zoom},
            {QStringLiteral("fit"), fit},
            {QStringLiteral("padding"), TripMapView::padding}};
}

QString TripDetailState::venueTypeLabelText() const
{
    return m_venue ? venueTypeLabel(m_venue->type) : QString();
}

QString TripDetailState::venueTypeIconName() const
{
    return m_venue ? venueTypeIcon(m_venue->type) : QString();
}

QString TripDetailState::venueBoxTitle() const
{
    // The library's name comes first, then the name kept on the trip, then a fixed text, so the
    // box has a title even for a day without a trip.
    if (m_venue)
        return m_venue->name;
    const QString name = venueName();
    return name.isEmpty() ? QStringLiteral("No venue set") : name;
}

QString TripDetailState::venueMatchedFromText() const
{
    // Shown only while the trip has a venue name. setVenueNameNow() clears the matched-from value,
    // so a venue picked by hand shows no such text.
    if (!m_entry || venueName().isEmpty() || !m_entry->trip.venueMatchedFrom)
        return {};
    return matchedFromText(*m_entry->trip.venueMatchedFrom);
}

QString TripDetailState::venueReasonText() const
{
    // The reason explains why no venue was found. A venue the user cleared by hand needs no
    // explanation, hence the test of venueSetByHand.
    if (!m_entry || !venueName().isEmpty() || m_entry->trip.venueSetByHand || !m_venues)
        return {};
    // One day's few catches against the venue list: cheap enough to read on each rebuild.
    return tripVenueReason(matchTripVenue(m_venues->venues(), m_entry->catches));
}

bool TripDetailState::venueNotInLibrary() const
{
    // The trip carries a name, but refresh() has no library venue for it. This also holds while no
    // venue list is set.
    return !m_venue && !venueName().isEmpty();
}

QStringList TripDetailState::libraryVenueNames() const
{
    QStringList names;
    if (m_venues)
        for (const Venue &v : m_venues->venues())
            names.append(v.name);
    // Plain QString order compares code units, so capitals sort before small letters: "Zander"
    // comes before "alder". Equal names all stay in the list.
    std::sort(names.begin(), names.end());
    return names;
}

QString TripDetailState::suggestedVenueName() const
{
    if (!m_entry || !m_venues)
        return {};
    // Searches from the trip's own position, not from those of its catches.
    return findNearestVenueName(m_venues->venues(), m_entry->trip.latitude, m_entry->trip.longitude)
        .value_or(QString());
}

// ---- Actions --------------------------------------------------------------------------------

void TripDetailState::deleteTrip()
{
    if (!m_entry || !m_prompts)
        return;
    QPointer<TripDetailState> self(this);
    Prompts *prompts = m_prompts;
    // The lambda captures nothing and gets its pointers as parameters. A coroutine keeps its
    // parameters in its own frame, whereas captures live in the lambda object, which is gone once
    // deleteTrip() returns and the dialog is still open.
    auto run = [](QPointer<TripDetailState> self, QPointer<Prompts> prompts) -> QCoro::Task<void> {
        QCoro::Task<QString> asking = prompts->ask(
            QStringLiteral("Delete trip?"), QStringLiteral("Delete this trip and all its catches? This cannot be undone."),
            QList<Prompts::Action>{{QStringLiteral("Cancel"), QStringLiteral("delete_trip_cancel")},
                                   {QStringLiteral("Delete"), QStringLiteral("delete_trip_confirm")}},
            QStringLiteral("delete_trip_dialog"));
        const QString answer = co_await asking;
        // The answer is compared with the button's label, so the two strings must be changed
        // together. The page may have been closed while the question was open, hence the test of
        // self.
        if (answer != QLatin1String("Delete") || !self)
            co_return;
        QCoro::Task<void> deleting = showingFailure(self->deleteTripNow(), prompts, QStringLiteral("Deleting the trip failed"),
                                                    QStringLiteral("Could not delete the trip"));
        co_await deleting;
    };
    QCoro::Task<void> task = run(self, prompts);
    startDetached(this, std::move(task));
}

QCoro::Task<void> TripDetailState::deleteTripNow()
{
    if (!m_entry || !m_catches || !m_trips)
        co_return;
    // Removing catches can lead to refresh(), which replaces m_entry in the middle of the loop.
    // The copy keeps the loop valid and later supplies the undo.
    const TripWithCatches copy = *m_entry;
    QPointer<TripDetailState> self(this);
    QPointer<CatchNotifier> catches = m_catches.data();
    QPointer<FishingTripNotifier> trips = m_trips.data();
    QPointer<Prompts> prompts = m_prompts.data();
    // Catches go before the trip. An exception from a removal ends this coroutine, so the trip is
    // not touched, and showingFailure() reports it.
    for (const Catch &c : copy.catches) {
        // Tested on each turn, because the notifier can disappear during any of the waits.
        if (!catches)
            co_return;
        QCoro::Task<void> removing = catches->removeCatch(c.id);
        co_await removing;
    }
    // A day shown with a placeholder trip (never stored) has only its catches removed.
    if (!copy.trip.id.isEmpty() && trips) {
        QCoro::Task<void> removing = trips->removeTrip(copy.trip.id);
        co_await removing;
    }
    const qsizetype n = copy.catches.size();
    Log::info(kTag, QStringLiteral("Deleted trip ") + copy.trip.id + QStringLiteral(" and ") + QString::number(n) +
                        QStringLiteral(" catches"));
    if (!self)
        co_return;
    // Sent once the removals are done. The page may be destroyed in response, so what follows uses
    // local copies and no members.
    Q_EMIT self->closeRequested();
    if (!prompts)
        co_return;
    // Restores in the reverse order, the trip first and then its catches. The pointers and the
    // copy are parameters for the same reason as in deleteTrip(): they must last through the
    // waits.
    auto undo = [](QPointer<CatchNotifier> catches, QPointer<FishingTripNotifier> trips,
                   TripWithCatches copy) -> QCoro::Task<void> {
        if (!copy.trip.id.isEmpty() && trips) {
            QCoro::Task<void> adding = trips->addTrip(copy.trip);
            co_await adding;
        }
        for (const Catch &c : copy.catches) {
            if (!catches)
                co_return;
            QCoro::Task<std::optional<Catch>> adding = catches->addCatch(c);
            co_await adding;
        }
        Log::info(kTag, QStringLiteral("Undid trip deletion"));
    };
    // The undo is bound to the prompts object and not to this page, which has just been asked to
    // close and may be gone when the user presses Undo.
    QObject *context = prompts.data();
    // One catch reads "Trip and 1 catch deleted"; 0 or 3 take the plural "catches".
    prompts->message(QStringLiteral("Trip and ") + QString::number(n) + QStringLiteral(" catch") +
                         (n == 1 ? QString() : QStringLiteral("es")) + QStringLiteral(" deleted"),
                     QStringLiteral("Undo"),
                     [undo, catches, trips, copy, context] {
                         QCoro::Task<void> undoing = undo(catches, trips, copy);
                         startDetached(context, std::move(undoing));
                     },
                     0);
}

QVariant TripDetailState::matchedVenue() const
{
    // Without a matched venue QML receives undefined.
    return m_venue ? QVariant::fromValue(*m_venue) : QVariant();
}

void TripDetailState::deleteCatch(const QString &catchId)
{
    if (!m_entry || !m_prompts)
        return;
    // The id is looked up in the trip on show, so an unknown one, such as that of a catch already
    // removed, does nothing.
    const auto at = std::find_if(m_entry->catches.cbegin(), m_entry->catches.cend(),
                                 [&](const Catch &c) { return c.id == catchId; });
    if (at == m_entry->catches.cend())
        return;
    QCoro::Task<void> task = confirmAndDeleteCatch(this, m_prompts.data(), m_catches.data(), *at, kTag);
    startDetached(this, std::move(task));
}

void TripDetailState::fetchWeather()
{
    QCoro::Task<void> task = fetchWeatherNow();
    startDetached(this, std::move(task));
}

QCoro::Task<void> TripDetailState::fetchWeatherNow()
{
    if (!m_entry || !m_trips)
        co_return;
    const FishingTrip trip = m_entry->trip;
    QPointer<TripDetailState> self(this);
    QPointer<FishingTripNotifier> trips = m_trips.data();
    QPointer<Prompts> prompts = m_prompts.data();
    bool failed = false;
    try {
        // A day may be shown with a placeholder trip, so a stored one is obtained first, and the
        // fetch works on that result and not on the page's copy.
        QCoro::Task<FishingTrip> ensuring = trips->ensureTripForDate(trip.date, trip.latitude, trip.longitude);
        const FishingTrip stored = co_await ensuring;
        // The notifier may have gone while the trip was being stored.
        if (trips) {
            QCoro::Task<FishingTrip> fetching = trips->fetchWeatherForTrip(stored);
            co_await fetching;
        }
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Fetching the weather failed"), e);
        failed = true;
    }
    // The log entry is written in any case; the message appears only if the page is still there.
    if (failed && self && prompts)
        prompts->message(QStringLiteral("Failed to fetch weather data"), QString(), {}, 4000);
}

QVariantMap TripDetailState::weatherForm() const
{
    const UnitSystem unitSystem = units();
    // Without a trip the form is empty, but the code and compass lists below are still filled.
    const WeatherForm form = m_entry ? weatherFormOf(m_entry->trip, unitSystem) : WeatherForm{};
    QVariantList codes;
    for (int code : weatherSheetCodes())
        codes.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("text"), weatherCodeEntryText(code)}});
    QVariantList compass;
    for (const WindDirection &d : WindDirection::values())
        compass.append(QVariantMap{{QStringLiteral("degrees"), d.degrees()},
                                   {QStringLiteral("text"), d.label() + QStringLiteral(" (") +
                                                                QString::number(d.degrees()) + QStringLiteral("\u00B0)")}});
    // saveWeatherNow() reads the value keys back by name, so a key renamed here must be renamed
    // there. The texts, units and the two lists serve display and are not read back.
    return {{QStringLiteral("code"), optionalInt(form.weatherCode)},
            {QStringLiteral("codeText"), form.weatherCode ? weatherCodeEntryText(*form.weatherCode) : QStringLiteral("None")},
            {QStringLiteral("windDirection"), optionalInt(form.windDirectionDegrees)},
            {QStringLiteral("high"), form.high},
            {QStringLiteral("low"), form.low},
            {QStringLiteral("windSpeed"), form.windSpeed},
            {QStringLiteral("pressure"), form.pressure},
            {QStringLiteral("humidity"), form.humidity},
            {QStringLiteral("precipitation"), form.precipitation},
            {QStringLiteral("temperatureUnit"), temperatureUnitText(unitSystem)},
            {QStringLiteral("windUnit"), windSpeedUnitText(unitSystem)},
            {QStringLiteral("codes"), codes},
            {QStringLiteral("compass"), compass}};
}

void TripDetailState::saveWeather(const QVariantMap &form)
{
    QCoro::Task<void> task = showingFailure(saveWeatherNow(form), m_prompts.data(), QStringLiteral("Saving the weather failed"),
                                            QStringLiteral("Could not save the weather"));
    startDetached(this, std::move(task));
}

// The form is taken by value because saveWeather() has only a reference, which would not last
// beyond the first wait.
QCoro::Task<void> TripDetailState::saveWeatherNow(QVariantMap values)
{
    if (!m_entry || !m_trips)
        co_return;
    WeatherForm form;
    form.weatherCode = intOf(values.value(QStringLiteral("code")));
    form.windDirectionDegrees = intOf(values.value(QStringLiteral("windDirection")));
    form.high = values.value(QStringLiteral("high")).toString();
    form.low = values.value(QStringLiteral("low")).toString();
    form.windSpeed = values.value(QStringLiteral("windSpeed")).toString();
    form.pressure = values.value(QStringLiteral("pressure")).toString();
    form.humidity = values.value(QStringLiteral("humidity")).toString();
    form.precipitation = values.value(QStringLiteral("precipitation")).toString();
    // The entered texts are read in the user's current units. This and the copy of the trip come
    // before the first co_await, after which no member is touched, so the save can finish without
    // the page.
    const WeatherInput input = weatherInputFromForm(form, units());
    const FishingTrip trip = m_entry->trip;
    QPointer<FishingTripNotifier> trips = m_trips.data();
    QCoro::Task<FishingTrip> ensuring = trips->ensureTripForDate(trip.date, trip.latitude, trip.longitude);
    const FishingTrip stored = co_await ensuring;
    if (!trips)
        co_return;
    // The weather is applied to the trip just returned by the notifier, not to the page's copy,
    // which may be a placeholder.
    QCoro::Task<void> updating = trips->updateTrip(withWeather(stored, input));
    co_await updating;
}

void TripDetailState::setVenueName(const QString &name)
{
    QCoro::Task<void> task = showingFailure(setVenueNameNow(name), m_prompts.data(),
                                            QStringLiteral("Changing the trip's venue failed"),
                                            QStringLiteral("Could not change the venue"));
    startDetached(this, std::move(task));
}

QCoro::Task<void> TripDetailState::setVenueNameNow(QString name)
{
    if (!m_entry || !m_trips)
        co_return;
    // An empty name means "no venue" and is stored as nullopt, which also lets it compare equal to
    // a trip that has none.
    const std::optional<QString> answer = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    const FishingTrip trip = m_entry->trip;
    // The same answer ends here, before a trip is stored or updated.
    if (answer == trip.venueName)
        co_return;
    QPointer<FishingTripNotifier> trips = m_trips.data();
    QCoro::Task<FishingTrip> ensuring = trips->ensureTripForDate(trip.date, trip.latitude, trip.longitude);
    FishingTrip stored = co_await ensuring;
    if (!trips)
        co_return;
    stored.venueName = answer;
    // The user's choice, a cleared venue too, is never replaced by one found from the catches.
    stored.venueSetByHand = true;
    // A match found earlier no longer explains the name, so its origin is dropped with it.
    stored.venueMatchedFrom.reset();
    QCoro::Task<void> updating = trips->updateTrip(stored);
    co_await updating;
}

void TripDetailState::detectVenue()
{
    if (!m_entry || !m_platform)
        return;
    PlatformAccess *platform = m_platform;
    const QUrl address = PortalLinks().addVenue(m_entry->trip.latitude, m_entry->trip.longitude);
    // The platform object does the actual opening. A returned text is the reason it failed and is
    // shown as it is; no value means there is nothing to report.
    const std::optional<QString> failure =
        PortalLinks::open(address, [platform](const QUrl &url) { return platform->openUrl(url); });
    if (failure && m_prompts)
        m_prompts->message(*failure);
}

QStringList TripDetailState::filterVenueNames(const QString &filter) const
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function, and the call with two arguments would not compile.
    return ::filterVenueNames(libraryVenueNames(), filter);
}
