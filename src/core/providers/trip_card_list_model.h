#pragma once
// The cards of the trips screen (its photo grid and the calendar's list) for QML views. A row's
// key is its day; the rows change in place, so views keep their delegates and scroll position.

#include "domain/trip_texts.h"
#include "providers/record_list_model.h"

class TripCardListModel : public RecordListModelOf<TripCard> {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, DayRole, DateTextRole, DayTextRole, SubtitleRole, WeatherLineRole,
        PhotoPathRole, VenueNameRole, CatchCountRole, CatchCountTextRole, SpeciesTagsRole
    };
    explicit TripCardListModel(QObject *parent = nullptr);

    void setCards(QList<TripCard> cards) { setRows(std::move(cards)); }
    // The day of each row (local midnight), in row order.
    QList<DateTime> days() const;

protected:
    QString rowKey(const TripCard &card) const override { return card.key; }
    QVariant rowValue(const TripCard &card, int role) const override;
};
