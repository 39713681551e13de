/*
 * Exposes pending photos under named roles, using the photo's id as the key by which the base
 * matches rows between lists.
 */
#pragma once
// The pending photos for QML views.

#include "models/pending_photo.h"
#include "providers/record_list_model.h"

class PendingPhotoNotifier;

class PendingPhotoListModel : public RecordListModelOf<PendingPhoto> {
    Q_OBJECT
public:
    // Starts above Qt::UserRole to stay clear of Qt's own roles.
    enum Role { IdRole = Qt::UserRole + 1, ImagePathRole, DateRole };
    explicit PendingPhotoListModel(PendingPhotoNotifier &photos, QObject *parent = nullptr);

protected:
    QString rowKey(const PendingPhoto &p) const override { return p.id; }
    QVariant rowValue(const PendingPhoto &p, int role) const override;
};
