#pragma once
// The points of interest of one venue as the shared tag filter lets them through.

#include <QPointer>
#include <QString>

#include "models/poi.h"
#include "providers/record_list_model.h"

class PoiNotifier;
class PoiRegistry;

class PoiListModel : public RecordListModelOf<Poi> {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TypeRole, LabelRole, TagsRole, LatitudeRole, LongitudeRole };
    PoiListModel(PoiRegistry &registry, const QString &venueName, QObject *parent = nullptr);

protected:
    QString rowKey(const Poi &p) const override { return p.id; }
    QVariant rowValue(const Poi &p, int role) const override;

private:
    void recompute();
    PoiRegistry &m_registry;
    QPointer<PoiNotifier> m_pois;
};
