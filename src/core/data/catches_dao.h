#pragma once
// CatchesDao: the `catches` table.

#include <QList>
#include <QString>

#include "data/journal_database.h"
#include "models/catch.h"

JournalRow catchToCompanion(const Catch &c);
Catch catchFromRow(const JournalRow &row);

class CatchesDao {
public:
    explicit CatchesDao(JournalDatabase &db) : m_db(db) {}

    QList<Catch> getAll(); // natural (rowid) order
    void upsert(const Catch &c);
    void upsertMany(const QList<Catch> &list); // one transaction; no statement for an empty list
    void deleteById(const QString &id);
    void clearAll();

private:
    JournalDatabase &m_db;
};
