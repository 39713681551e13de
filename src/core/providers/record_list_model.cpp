#include "providers/record_list_model.h"

#include <algorithm>

namespace {
// Positions (into `values`) of one longest strictly increasing subsequence.
QList<int> longestIncreasingRun(const QList<int> &values)
{
    QList<int> tails;   // tails[k]: position of the smallest last value of a run of length k + 1
    QList<int> parents(values.size(), -1);
    for (int i = 0; i < int(values.size()); ++i) {
        const auto at = std::lower_bound(tails.cbegin(), tails.cend(), values[i],
                                         [&](int position, int v) { return values[position] < v; });
        const int length = int(at - tails.cbegin());
        if (length > 0)
            parents[i] = tails[length - 1];
        if (length == int(tails.size()))
            tails.append(i);
        else
            tails[length] = i;
    }
    QList<int> run(tails.size());
    for (int i = tails.isEmpty() ? -1 : tails.last(), k = int(tails.size()) - 1; i >= 0; i = parents[i], --k)
        run[k] = i;
    return run;
}
} // namespace

RowChangePlan planRowChange(const QStringList &from, const QStringList &to)
{
    RowChangePlan plan;
    QHash<QString, int> target;
    target.reserve(to.size());
    for (int i = 0; i < int(to.size()); ++i)
        target.insert(to[i], i);

    // Removals, as runs from the end so that each run's rows are still where they were.
    QStringList kept;     // keys left after the removals, in their old order
    QList<int> keptTarget; // their places in `to`
    kept.reserve(from.size());
    for (int i = int(from.size()) - 1; i >= 0; --i) {
        if (target.contains(from[i]))
            continue;
        if (!plan.removals.isEmpty() && plan.removals.last().first == i + 1)
            plan.removals.last().first = i;
        else
            plan.removals.append({i, i});
    }
    for (const QString &key : from) {
        const auto it = target.constFind(key);
        if (it != target.cend()) {
            kept.append(key);
            keptTarget.append(*it);
        }
    }

    // Moves: the rows of a longest run already in target order stay; each other row, taken in
    // target order, goes right after the kept row that precedes it in `to`.
    QList<bool> placed(kept.size(), false);
    for (int position : longestIncreasingRun(keptTarget))
        placed[position] = true;
    QList<int> order(kept.size()); // positions into `kept`, in target order
    for (int i = 0; i < int(kept.size()); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keptTarget[a] < keptTarget[b]; });
    QStringList current = kept;
    for (int k = 0; k < int(order.size()); ++k) {
        if (placed[order[k]])
            continue;
        const int at = int(current.indexOf(kept[order[k]]));
        int dest = 0;
        if (k > 0) {
            const int previous = int(current.indexOf(kept[order[k - 1]]));
            dest = at > previous ? previous + 1 : previous;
        }
        if (dest != at) {
            plan.moves.append({at, dest});
            current.move(at, dest);
        }
    }

    // Insertions: runs of new keys, in target order.
    QList<bool> existing(to.size(), false);
    for (int t : keptTarget)
        existing[t] = true;
    for (int i = 0; i < int(to.size()); ++i) {
        if (existing[i])
            continue;
        if (!plan.insertions.isEmpty() && plan.insertions.last().first + plan.insertions.last().second == i)
            ++plan.insertions.last().second;
        else
            plan.insertions.append({i, 1});
    }
    return plan;
}

RecordListModel::RecordListModel(QHash<int, QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames))
{
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : sourceCount();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(index.row(), role);
}
