#pragma once
// Base of the list models that hand lists of records to QML views. A model keeps the rows the
// views were last told about; on a new list it works out which rows left, moved, arrived or
// changed (rows are matched by their key) and tells the views exactly that, never a reset, so
// views keep their delegates and their scroll position while a sync adds rows.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <optional>

// The steps that turn a list with the keys `from` into one with the keys `to` (keys unique within
// each list): removals, then moves, then insertions.
struct RowChangePlan {
    QList<QPair<int, int>> removals;   // (first, last), highest first: each applies to the list left by the previous
    QList<QPair<int, int>> moves;      // (from, to) as QList::move, in order
    QList<QPair<int, int>> insertions; // (first, count), lowest first: rows first..first+count-1 of `to`
};
// Moves are as few as they can be: every row outside a longest run of rows that keep their order.
RowChangePlan planRowChange(const QStringList &from, const QStringList &to);

class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }
    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    RecordListModel(QHash<int, QByteArray> roleNames, QObject *parent);
    virtual int sourceCount() const = 0;
    virtual QVariant value(int row, int role) const = 0;

    template <typename T>
    static QVariant optionalValue(const std::optional<T> &v)
    {
        return v ? QVariant::fromValue(*v) : QVariant();
    }

private:
    QHash<int, QByteArray> m_roleNames;
};

// A RecordListModel over a list of `Row`s. Subclasses give each row's key and role values and
// hand every new list to setRows().
template <typename Row>
class RecordListModelOf : public RecordListModel {
public:
    const QList<Row> &rows() const { return m_rows; }

protected:
    using RecordListModel::RecordListModel;

    // Identifies a row across lists; rows with the same key are the same record.
    virtual QString rowKey(const Row &row) const = 0;
    virtual QVariant rowValue(const Row &row, int role) const = 0;

    void setRows(QList<Row> next);

    int sourceCount() const final { return int(m_rows.size()); }
    QVariant value(int row, int role) const final { return rowValue(m_rows.at(row), role); }

private:
    QStringList keysOf(const QList<Row> &rows) const;
    bool sameRow(const Row &a, const Row &b, const QList<int> &roles) const;
    QList<Row> m_rows;
};

template <typename Row>
QStringList RecordListModelOf<Row>::keysOf(const QList<Row> &rows) const
{
    // A key met again gets its occurrence number, so the keys of one list are unique.
    QStringList keys;
    keys.reserve(rows.size());
    QHash<QString, int> seen;
    for (const Row &row : rows) {
        QString key = rowKey(row);
        int &n = seen[key];
        if (n++ > 0)
            key += QChar(0) + QString::number(n);
        keys.append(std::move(key));
    }
    return keys;
}

template <typename Row>
bool RecordListModelOf<Row>::sameRow(const Row &a, const Row &b, const QList<int> &roles) const
{
    if constexpr (std::equality_comparable<Row>) {
        Q_UNUSED(roles);
        return a == b;
    } else {
        // Rows without an equality compare by what the views can see of them.
        return std::all_of(roles.cbegin(), roles.cend(),
                           [&](int role) { return rowValue(a, role) == rowValue(b, role); });
    }
}

template <typename Row>
void RecordListModelOf<Row>::setRows(QList<Row> next)
{
    const qsizetype before = m_rows.size();
    const RowChangePlan plan = planRowChange(keysOf(m_rows), keysOf(next));
    for (const auto &[first, last] : plan.removals) {
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
    for (const auto &[from, to] : plan.moves) {
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }
    for (const auto &[first, count] : plan.insertions) {
        beginInsertRows({}, first, first + count - 1);
        m_rows.insert(first, count, Row{});
        std::copy(next.cbegin() + first, next.cbegin() + first + count, m_rows.begin() + first);
        endInsertRows();
    }
    // Every row now has the key of the row at its place in `next`; tell which of them changed.
    QList<QPair<int, int>> changed;
    QList<int> roles;
    if constexpr (!std::equality_comparable<Row>)
        roles = roleNames().keys() << Qt::DisplayRole;
    for (int i = 0; i < int(next.size()); ++i) {
        if (sameRow(m_rows.at(i), next.at(i), roles))
            continue;
        if (!changed.isEmpty() && changed.last().second == i - 1)
            changed.last().second = i;
        else
            changed.append({i, i});
    }
    m_rows = std::move(next);
    for (const auto &[first, last] : changed)
        Q_EMIT dataChanged(index(first), index(last));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}
