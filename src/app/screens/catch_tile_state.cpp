/*
 * Keeps a copy of one catch, found by id, and derives a list tile's values from it. A new holder,
 * a new id or a change in the holder leads to lookUp(), which emits changed() only if the copy
 * differs. Settings and statistics do not touch the copy: their changes are passed straight on as
 * changed(), so that units and the personal-best mark are read again.
 */
#include "catch_tile_state.h"

#include <QVariantMap>

#include <algorithm>

#include "utils/units.h"

QStringList catchTileTags(const Catch &c)
{
    QStringList tags;
    // The braces fix the display order, and a value that is set but empty is skipped like an
    // absent one.
    for (const auto &value : {c.method, c.bait, c.rig})
        if (value && !value->isEmpty())
            tags.append(*value);
    return tags;
}

// Presence decides, not value: a stored weight of 0 still gives an item.
QVariantList catchTileMeasurements(const Catch &c, UnitSystem unitSystem)
{
    QVariantList items;
    if (c.weightGrams)
        items.append(QVariantMap{{QStringLiteral("icon"), QStringLiteral("scale")},
                                 {QStringLiteral("text"), formatWeight(unitSystem, *c.weightGrams)}});
    if (c.lengthMm)
        items.append(QVariantMap{{QStringLiteral("icon"), QStringLiteral("straighten")},
                                 {QStringLiteral("text"), formatLength(unitSystem, *c.lengthMm)}});
    return items;
}

CatchTileState::CatchTileState(QObject *parent) : QObject(parent) {}

void CatchTileState::setCatches(CatchNotifier *catches)
{
    if (catches == m_catches)
        return;
    // Cuts the tie to the previous holder first; otherwise its changes would keep triggering
    // lookups here.
    disconnect(m_catchesConnection);
    m_catches = catches;
    if (m_catches)
        m_catchesConnection = connect(m_catches, &CatchNotifier::changed, this, &CatchTileState::lookUp);
    Q_EMIT inputsChanged();
    lookUp();
}

void CatchTileState::setSettings(SettingsNotifier *settings)
{
    if (settings == m_settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (m_settings)
        m_settingsConnection = connect(m_settings, &SettingsNotifier::stateChanged, this, &CatchTileState::changed);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

void CatchTileState::setCatchId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    Q_EMIT inputsChanged();
    lookUp();
}

// With no holder, no id or no match, `next` stays empty, which clears the tile.
void CatchTileState::lookUp()
{
    std::optional<Catch> next;
    if (m_catches && !m_id.isEmpty()) {
        // The catch is copied, so the tile does not depend on how long the holder's object lives.
        if (const Catch *found = m_catches->findCatch(m_id))
            next = *found;
    }
    // Many tiles may listen to one holder; this comparison keeps a change to another catch from
    // refreshing this tile's bindings. Two empty values also count as equal.
    if (next == m_catch)
        return;
    m_catch = std::move(next);
    Q_EMIT changed();
}

// Formatted on each read, so a unit change needs no new lookup; metric applies without settings.
QVariantList CatchTileState::measurements() const
{
    if (!m_catch)
        return {};
    return catchTileMeasurements(*m_catch, m_settings ? m_settings->state().unitSystem : UnitSystem::metric);
}

// False without statistics or without an id.
bool CatchTileState::personalBest() const
{
    const QString id = m_id;
    return m_statistics && !id.isEmpty() && m_statistics->isCatchPb(id);
}

void CatchTileState::setStatistics(StatisticsValues *statistics)
{
    if (statistics == m_statistics)
        return;
    disconnect(m_statisticsConnection);
    m_statistics = statistics;
    if (m_statistics)
        m_statisticsConnection = connect(m_statistics, &StatisticsValues::changed, this, &CatchTileState::changed);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}
