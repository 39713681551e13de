#pragma once
// Base of the list models that hand the journal's lists to QML views. Each follows its holder (or
// derived value) and resets when a new list is published; rows are read from the holder's list.

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <optional>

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
    // Call after the source published a new list.
    void refresh();
    virtual int sourceCount() const = 0;
    virtual QVariant value(int row, int role) const = 0;

    template <typename T>
    static QVariant optionalValue(const std::optional<T> &v)
    {
        return v ? QVariant::fromValue(*v) : QVariant();
    }

private:
    QHash<int, QByteArray> m_roleNames;
    int m_count = 0;
};
