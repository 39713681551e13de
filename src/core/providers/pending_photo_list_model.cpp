#include "providers/pending_photo_list_model.h"

#include "providers/pending_photo_notifier.h"

PendingPhotoListModel::PendingPhotoListModel(PendingPhotoNotifier &photos, QObject *parent)
    : RecordListModel({{IdRole, "photoId"}, {ImagePathRole, "imagePath"}, {DateRole, "date"}}, parent), m_photos(photos)
{
    connect(&photos, &PendingPhotoNotifier::changed, this, &PendingPhotoListModel::refresh);
    refresh();
}

int PendingPhotoListModel::sourceCount() const
{
    return int(m_photos.photos().size());
}

QVariant PendingPhotoListModel::value(int row, int role) const
{
    const PendingPhoto &p = m_photos.photos().at(row);
    switch (role) {
    case IdRole: return p.id;
    case Qt::DisplayRole:
    case ImagePathRole: return p.imagePath;
    case DateRole: return p.date ? QVariant(p.date->toQDateTime()) : QVariant();
    default: return {};
    }
}
