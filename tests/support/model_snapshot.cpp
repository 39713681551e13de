/*
 * Turns the rows of an item model into JSON, compares two such snapshots line by line and logs the
 * signals a model emits. parseSnapshot() reads expected rows from a literal, snapshotRoles() takes
 * the role names out of them, modelSnapshot() can read just those roles from the model, and
 * snapshotDiff() returns an empty string when both sides agree. ModelSignalLog works apart from
 * these, collecting entries until take() empties it.
 */
#include "model_snapshot.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <vector>

namespace {
QJsonValue jsonOf(const QVariant &value)
{
    if (!value.isValid())
        return QJsonValue::Null;
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return QJsonValue::fromVariant(value);
}

QStringList lines(const QJsonArray &rows)
{
    QStringList out;
    // QJsonObject keeps its keys sorted, so equal rows give equal lines whatever order their roles
    // were inserted in.
    for (const QJsonValue &row : rows)
        out.append(QString::fromUtf8(QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact)));
    return out;
}
} // namespace

QJsonArray modelSnapshot(const QAbstractItemModel &model, const QByteArrayList &roles)
{
    const QHash<int, QByteArray> names = model.roleNames();
    QList<QPair<int, QByteArray>> columns;
    if (roles.isEmpty()) {
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            columns.append({it.key(), it.value()});
        std::sort(columns.begin(), columns.end());
    } else {
        // An unknown role keeps its column under the number -1, so it shows up in the snapshot
        // instead of vanishing.
        for (const QByteArray &role : roles)
            columns.append({names.key(role, -1), role});
    }
    QJsonArray rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonObject object;
        for (const auto &[role, name] : columns)
            object.insert(QString::fromUtf8(name), role < 0 ? QJsonValue(QStringLiteral("<no such role>"))
                                                            : jsonOf(model.index(row, 0).data(role)));
        rows.append(object);
    }
    return rows;
}

QString snapshotDiff(const QJsonArray &expected, const QJsonArray &actual)
{
    const QStringList a = lines(expected);
    const QStringList b = lines(actual);
    if (a == b)
        return {};
    // Longest common subsequence of the lines, then walk it.
    const size_t n = size_t(a.size()), m = size_t(b.size());
    // common[i][j] is the length of the longest common subsequence of a from i and b from j. The
    // extra zero row and column stand for an exhausted list, and filling runs backwards because
    // each cell needs its higher neighbours.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    QStringList out;
    size_t i = 0, j = 0;
    // Expected A, B against actual B, C gives "- A", "  B", "+ C". On a tie the actual line comes
    // first, so A replaced by X prints "+ X", then "- A".
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            out.append(QStringLiteral("  ") + a[i++]);
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            out.append(QStringLiteral("+ ") + b[j++]);
        } else {
            out.append(QStringLiteral("- ") + a[i++]);
        }
    }
    return out.join(QLatin1Char('\n'));
}

QJsonArray parseSnapshot(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // Valid JSON whose top level is not an array ends the program too.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        qFatal("bad snapshot JSON: %s", qPrintable(error.errorString()));
    return doc.array();
}

// An empty snapshot yields an empty list, which modelSnapshot() takes to mean all roles.
QByteArrayList snapshotRoles(const QJsonArray &snapshot)
{
    QByteArrayList roles;
    for (const QJsonValue &row : snapshot) {
        for (const QString &key : row.toObject().keys()) {
            if (!roles.contains(key.toUtf8()))
                roles.append(key.toUtf8());
        }
    }
    return roles;
}

// The model is the parent, so the log is deleted with it.
ModelSignalLog::ModelSignalLog(QAbstractItemModel *model) : QObject(model)
{
    const auto range = [](int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); };
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, range](const QModelIndex &, int first, int last) { m_entries << "insert " + range(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this, range](const QModelIndex &, int first, int last) { m_entries << "remove " + range(first, last); });
    // Qt counts the destination before the row leaves its place: moving row 0 behind row 2 reports
    // 3 and is logged as "move 0->2". Moving up needs no correction.
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                // As the row's new index, the way QList::move counts.
                m_entries << QStringLiteral("move %1->%2").arg(first).arg(destination > first ? destination - 1 : destination);
            });
    connect(model, &QAbstractItemModel::dataChanged, this, [this, range](const QModelIndex &from, const QModelIndex &to) {
        m_entries << "change " + range(from.row(), to.row());
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_entries << QStringLiteral("reset"); });
}

QStringList ModelSignalLog::take()
{
    // Leaves the log empty, so each call returns just what came since the previous one.
    return std::exchange(m_entries, {});
}
