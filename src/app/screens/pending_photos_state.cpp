/*
 * Turns pending photos into catches or drops them from the pending list, and gives the screen its
 * date and file name texts. Both actions run as detached coroutines that receive guarded pointers
 * and copies as parameters, so the page may close while they wait. Neither updates the page's list
 * itself: the pending notifier changes, and its changed signal returns here as countChanged.
 * assign() needs the pending and catch notifiers set, confirmDelete() the pending notifier and the
 * prompts; the trips are optional.
 */
#include "screens/pending_photos_state.h"

#include "domain/trip_texts.h"
#include "exceptions/validation_exception.h"
#include "screens/catch_form_state.h"
#include "utils/coro.h"
#include "utils/log.h"

QString pendingPhotoFileName(const QString &path)
{
    // "photos/pending/abc.jpg" has its last slash at index 14, so the name starts at 15; without a
    // slash the result is -1 and the whole path is the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString pendingPhotoDateText(const std::optional<DateTime> &date)
{
    return date ? formatDateYMMMd(*date) : QStringLiteral("Unknown date");
}

Catch catchFromPendingPhoto(const PendingPhoto &photo, const CatchInput &input, GeoPosition position,
                            const DateTime &now)
{
    return catchFromInput(input, position, photo.imagePath, photo.date.value_or(now));
}

PendingPhotosState::PendingPhotosState(QObject *parent) : QObject(parent) {}

PendingPhotosState::~PendingPhotosState() = default;

void PendingPhotosState::setPendingPhotos(PendingPhotoNotifier *value)
{
    if (m_pending == value)
        return;
    // Without this the replaced notifier would go on emitting countChanged here.
    if (m_pending)
        disconnect(m_pending, nullptr, this, nullptr);
    m_pending = value;
    // The row model is bound to one notifier, so it is replaced together with it, before
    // inputsChanged makes QML read photos again.
    m_model.reset(m_pending ? new PendingPhotoListModel(*m_pending) : nullptr);
    if (m_pending)
        connect(m_pending, &PendingPhotoNotifier::changed, this, &PendingPhotosState::countChanged);
    Q_EMIT inputsChanged();
    Q_EMIT countChanged();
}

void PendingPhotosState::setTrips(FishingTripNotifier *value)
{
    if (m_trips == value)
        return;
    m_trips = value;
    Q_EMIT inputsChanged();
}

void PendingPhotosState::setCatches(CatchNotifier *value)
{
    if (m_catches == value)
        return;
    m_catches = value;
    Q_EMIT inputsChanged();
}

void PendingPhotosState::setPrompts(Prompts *value)
{
    if (m_prompts == value)
        return;
    m_prompts = value;
    Q_EMIT inputsChanged();
}

// Gives a copy, so the result stays usable when the pending list changes afterwards.
std::optional<PendingPhoto> PendingPhotosState::find(const QString &id) const
{
    if (m_pending)
        for (const PendingPhoto &p : m_pending->photos())
            if (p.id == id)
                return p;
    return std::nullopt;
}

QString PendingPhotosState::dateText(const QString &id) const
{
    const std::optional<PendingPhoto> photo = find(id);
    // An id that is no longer pending reads the same as a photo without a date.
    return pendingPhotoDateText(photo ? photo->date : std::nullopt);
}

QDateTime PendingPhotosState::photoDate(const QString &id) const
{
    const std::optional<PendingPhoto> photo = find(id);
    return photo && photo->date ? photo->date->toQDateTime() : QDateTime();
}

void PendingPhotosState::assign(const QString &id, double latitude, double longitude, const QVariantMap &input)
{
    const std::optional<PendingPhoto> photo = find(id);
    // Reported at once, before anything is stored. Missing trips do not stop the action, they only
    // skip its last step.
    if (!photo || !m_catches || !m_pending) {
        Q_EMIT assignFailed(id, QStringLiteral("Could not save the catch"));
        return;
    }
    const Catch made = catchFromPendingPhoto(*photo, catchInputFromMap(input), {latitude, longitude}, DateTime::now());
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would go with the lambda object when assign() returns.
    auto run = [](QPointer<PendingPhotosState> self, QPointer<CatchNotifier> catches,
                  QPointer<PendingPhotoNotifier> pending, QPointer<FishingTripNotifier> trips, Catch c,
                  QString photoId) -> QCoro::Task<void> {
        QString failure;
        try {
            if (!catches || !pending)
                co_return;
            // The catch is stored before the photo leaves the pending list. When storing throws,
            // the removal is skipped and the photo can be placed again.
            QCoro::Task<std::optional<Catch>> adding = catches->addCatch(c);
            co_await adding;
            if (!pending)
                co_return;
            QCoro::Task<void> removing = pending->removePendingPhoto(photoId);
            co_await removing;
        } catch (const ValidationException &e) {
            Log::warn(kTag, QStringLiteral("Pending photo not placed: ") + photoId, e);
            // A validation error is shown in its own words; other exceptions are logged and shown
            // as a fixed sentence.
            failure = e.message();
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Could not place pending photo ") + photoId, e);
            failure = QStringLiteral("Could not save the catch");
        }
        // The page hears the outcome before the trip step, so it does not wait for the weather.
        if (self) {
            if (failure.isEmpty())
                Q_EMIT self->assigned(photoId);
            else
                Q_EMIT self->assignFailed(photoId, failure);
        }
        if (!failure.isEmpty() || !trips)
            co_return;
        // The page may close meanwhile: the trip and its weather are the journal's, not the page's.
        try {
            QCoro::Task<FishingTrip> ensuring = trips->ensureTripWithWeather(c.date, c.latitude, c.longitude);
            co_await ensuring;
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("No trip for the placed photo ") + photoId, e);
        }
    };
    QCoro::Task<void> running = run(QPointer<PendingPhotosState>(this), m_catches, m_pending, m_trips, made, id);
    startDetached(this, std::move(running));
}

void PendingPhotosState::confirmDelete(const QString &id)
{
    if (!m_prompts || !m_pending)
        return;
    auto run = [](QPointer<Prompts> prompts, QPointer<PendingPhotoNotifier> pending, QString photoId) -> QCoro::Task<void> {
        QCoro::Task<QString> asking = prompts->ask(
            QStringLiteral("Delete pending photo?"),
            QStringLiteral("This will remove the photo from the pending list. The file itself will not be deleted."),
            QList<Prompts::Action>{{QStringLiteral("Cancel"), QStringLiteral("pending_delete_cancel")},
                                   {QStringLiteral("Delete"), QStringLiteral("pending_delete_confirm")}},
            QStringLiteral("pending_delete_dialog"));
        const QString answer = co_await asking;
        // The answer is compared with the button's label, so this text and the label above must
        // change together. The list is checked again because it may go while the dialog is open.
        if (answer != QLatin1String("Delete") || !pending)
            co_return;
        QCoro::Task<void> removing = pending->removePendingPhoto(photoId);
        co_await removing;
    };
    QCoro::Task<void> running = run(m_prompts, m_pending, id);
    startDetached(this, std::move(running));
}
