#pragma once
// Model snapshots for tests: a list model as a JSON array (one object per row, role name → value),
// compared with an expected array with a line diff on failure; and a log of the change signals a
// model sends ("insert 0-1", "remove 3-3", "move 4->0", "change 2-2", "reset").

#include <QAbstractItemModel>
#include <QByteArrayList>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Rows of `model` as JSON objects with the given roles (all named roles when empty). Dates become
// ISO text; an invalid value becomes null.
QJsonArray modelSnapshot(const QAbstractItemModel &model, const QByteArrayList &roles = {});

// Empty when equal; otherwise one line per row, "  " same, "- " expected only, "+ " actual only.
QString snapshotDiff(const QJsonArray &expected, const QJsonArray &actual);

// Compares the model with the expected JSON text (an array of objects with the roles to check).
#define COMPARE_MODEL_SNAPSHOT(model, expectedJson)                                                          \
    do {                                                                                                     \
        const QJsonArray expected_ = parseSnapshot(expectedJson);                                            \
        const QString diff_ = snapshotDiff(expected_, modelSnapshot((model), snapshotRoles(expected_)));     \
        QVERIFY2(diff_.isEmpty(), qPrintable(QStringLiteral("model differs:\n") + diff_));                   \
    } while (false)

QJsonArray parseSnapshot(const char *json);
// The role names the objects of `snapshot` use, in first-met order.
QByteArrayList snapshotRoles(const QJsonArray &snapshot);

class ModelSignalLog : public QObject {
public:
    explicit ModelSignalLog(QAbstractItemModel *model);
    // The entries since the last take, and starts afresh.
    QStringList take();

private:
    QStringList m_entries;
};
