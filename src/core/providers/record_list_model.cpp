#include "providers/record_list_model.h"

RecordListModel::RecordListModel(QHash<int, QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames))
{
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.row() >= sourceCount())
        return {};
    return value(index.row(), role);
}

void RecordListModel::refresh()
{
    const int before = m_count;
    beginResetModel();
    m_count = sourceCount();
    endResetModel();
    if (before != m_count)
        Q_EMIT countChanged();
}
