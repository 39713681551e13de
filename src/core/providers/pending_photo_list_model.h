#pragma once
// The pending photos for QML views.

#include "providers/record_list_model.h"

class PendingPhotoNotifier;

class PendingPhotoListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, ImagePathRole, DateRole };
    explicit PendingPhotoListModel(PendingPhotoNotifier &photos, QObject *parent = nullptr);

protected:
    int sourceCount() const override;
    QVariant value(int row, int role) const override;

private:
    PendingPhotoNotifier &m_photos;
};
