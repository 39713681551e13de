#pragma once
// PendingPhotosState: the pending photos screen (PendingPhotosScreen.qml) and the home banner
// (PendingPhotosBanner.qml). It lists the pending photos (a row model), gives each cell's file
// name and date text, and runs the two actions: assign (the picked position and the add-catch
// sheet's input become a catch of that photo, then the photo leaves the pending list) and delete
// (asked first; the file stays in the library).

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/prompts.h"
#include "domain/catch_form.h"
#include "models/pending_photo.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_list_model.h"
#include "providers/pending_photo_notifier.h"

// The last part of a library path: "photos/pending/abc.jpg" → "abc.jpg".
QString pendingPhotoFileName(const QString &path);
// "May 18, 2024", or "Unknown date".
QString pendingPhotoDateText(const std::optional<DateTime> &date);
// The catch made of a pending photo placed at `position`: dated by the photo, or `now` without one.
Catch catchFromPendingPhoto(const PendingPhoto &photo, const CatchInput &input, GeoPosition position,
                            const DateTime &now);

class PendingPhotosState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PendingPhotoNotifier *pendingPhotos READ pendingPhotos WRITE setPendingPhotos NOTIFY inputsChanged REQUIRED)
    // For the actions (the banner needs neither).
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged)
    Q_PROPERTY(Prompts *prompts READ prompts WRITE setPrompts NOTIFY inputsChanged)
    // The placed photo's day gets its trip, with the weather, as a synced day does.
    Q_PROPERTY(FishingTripNotifier *trips READ trips WRITE setTrips NOTIFY inputsChanged)

    Q_PROPERTY(PendingPhotoListModel *photos READ photos NOTIFY inputsChanged) // roles photoId, imagePath, date
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY countChanged) // "1 photo need attention"

public:
    inline static const QString kTag = QStringLiteral("PendingPhotosScreen");
    explicit PendingPhotosState(QObject *parent = nullptr);
    ~PendingPhotosState() override;

    PendingPhotoNotifier *pendingPhotos() const { return m_pending; }
    void setPendingPhotos(PendingPhotoNotifier *value);
    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *value);
    Prompts *prompts() const { return m_prompts; }
    void setPrompts(Prompts *value);
    FishingTripNotifier *trips() const { return m_trips; }
    void setTrips(FishingTripNotifier *value);

    PendingPhotoListModel *photos() const { return m_model.get(); }
    int count() const { return m_pending ? int(m_pending->photos().size()) : 0; }
    QString bannerTitle() const { return pendingPhotosBannerTitle(count()); }

    Q_INVOKABLE QString fileName(const QString &path) const { return pendingPhotoFileName(path); }
    // The cell's date text for the photo `id`.
    Q_INVOKABLE QString dateText(const QString &id) const;
    // The photo's capture time, invalid when unknown (for the add-catch sheet).
    Q_INVOKABLE QDateTime photoDate(const QString &id) const;
    // Makes the catch from the add-catch sheet's input (a CatchInput map), then removes the photo
    // from the pending list; then the day's trip is made (or found) and, without weather, gets the
    // day's weather (a failure there only logs). Emits assigned(id) when the photo is placed, assignFailed(id, message) when the catch
    // was not stored (the journal's own message, or a fixed sentence), and the photo stays pending.
    Q_INVOKABLE void assign(const QString &id, double latitude, double longitude, const QVariantMap &input);
    // Asks "Delete pending photo?"; on "Delete" removes it from the list (the file stays).
    Q_INVOKABLE void confirmDelete(const QString &id);

Q_SIGNALS:
    void inputsChanged();
    void countChanged();
    void assigned(const QString &id);
    void assignFailed(const QString &id, const QString &message);

private:
    std::optional<PendingPhoto> find(const QString &id) const;

    QPointer<PendingPhotoNotifier> m_pending;
    QPointer<CatchNotifier> m_catches;
    QPointer<Prompts> m_prompts;
    QPointer<FishingTripNotifier> m_trips;
    std::unique_ptr<PendingPhotoListModel> m_model;
};
