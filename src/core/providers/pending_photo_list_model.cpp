/*
 * Passes the notifier's whole list to setRows() on every change and answers role queries from
 * single rows.
 */
#include "providers/pending_photo_list_model.h"

#include "providers/pending_photo_notifier.h"

PendingPhotoListModel::PendingPhotoListModel(PendingPhotoNotifier &photos, QObject *parent)
    : RecordListModelOf({{IdRole, "photoId"}, {ImagePathRole, "imagePath"}, {DateRole, "date"}}, parent)
{
    PendingPhotoNotifier *source = &photos;
    connect(source, &PendingPhotoNotifier::changed, this, [this, source] { setRows(source->photos()); });
    // The signal reports only later changes, so photos already loaded are taken over here.
    setRows(photos.photos());
}

QVariant PendingPhotoListModel::rowValue(const PendingPhoto &p, int role) const
{
    switch (role) {
    case IdRole: return p.id;
    case Qt::DisplayRole:
    case ImagePathRole: return p.imagePath;
    // A photo without a date gives an invalid QVariant.
    case DateRole: return p.date ? QVariant(p.date->toQDateTime()) : QVariant();
    default: return {};
    }
}
