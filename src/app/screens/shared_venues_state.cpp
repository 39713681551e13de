/*
 * Puts a QML face on the shared venue browser held by the services. The search text, type filter
 * and page live in that browser; this object keeps only a list model of the current rows. User
 * actions change the browser and emit resultChanged, and when the browser reports a new result
 * refreshRows() copies it into the model and emits the same signal. Before attach() the getters
 * give neutral values and the actions change nothing.
 */
#include "shared_venues_state.h"

#include <QQmlEngine>

#include "app/app_services.h"
#include "app/qml_singletons.h"

QString sharedVenueCountText(qint64 count)
{
    return QStringLiteral("%1 shared venue%2").arg(count).arg(count == 1 ? "" : "s");
}

QStringList sharedVenueSpeciesChips(const QStringList &species)
{
    QStringList chips;
    if (species.isEmpty())
        return chips;
    chips.append(species.first());
    // Three species give the first name and "+2"; a single one gives just its name.
    if (species.size() > 1)
        chips.append(QStringLiteral("+%1").arg(species.size() - 1));
    return chips;
}

SharedVenuesState::SharedVenuesState(QObject *parent) : QObject(parent) {}

void SharedVenuesState::componentComplete()
{
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void SharedVenuesState::attach(AppServices &services)
{
    // Keeps the connection below from being made twice.
    if (m_app)
        return;
    m_app = &services;
    connect(&services.sharedVenueBrowser(), &AsyncQuery::resultChanged, this, &SharedVenuesState::refreshRows);
    // The browser outlives the screen and may already hold a result, for which no further signal
    // would come.
    refreshRows();
}

SharedVenueBrowser *SharedVenuesState::browser() const
{
    return m_app ? &m_app->sharedVenueBrowser() : nullptr;
}

void SharedVenuesState::refreshRows()
{
    SharedVenueBrowser *b = browser();
    // Rows show only while the status is Ready; loading or an error empties the list, so old rows
    // never stand under a new query.
    m_results.setPackages(b && b->status() == AsyncStatus::Ready ? b->result().content : QList<VenuePackage>());
    Q_EMIT resultChanged();
}

QString SharedVenuesState::view() const
{
    SharedVenueBrowser *b = browser();
    if (!b)
        return QStringLiteral("loading");
    switch (b->status()) {
    case AsyncStatus::Error:
        return QStringLiteral("error");
    case AsyncStatus::Ready:
        return b->result().content.isEmpty() ? QStringLiteral("empty") : QStringLiteral("results");
    // Every status other than Error and Ready counts as loading.
    default:
        return QStringLiteral("loading");
    }
}

QString SharedVenuesState::countText() const
{
    SharedVenueBrowser *b = browser();
    // Uses the result's total, not the number of rows on the current page.
    return b ? sharedVenueCountText(b->result().totalElements) : QString();
}

int SharedVenuesState::page() const
{
    SharedVenueBrowser *b = browser();
    return b ? b->page() : 0;
}

int SharedVenuesState::totalPages() const
{
    SharedVenueBrowser *b = browser();
    return b ? int(b->result().totalPages) : 1;
}

QString SharedVenuesState::pageText() const
{
    // Pages count from 0 inside and from 1 on screen: page 0 of 3 reads "Page 1 of 3".
    return QStringLiteral("Page %1 of %2").arg(page() + 1).arg(totalPages());
}

int SharedVenuesState::typeFilter() const
{
    SharedVenueBrowser *b = browser();
    // No filter is -1 because 0 is a valid type index.
    return b && b->typeFilter() ? int(*b->typeFilter()) : -1;
}

QString SharedVenuesState::search() const
{
    SharedVenueBrowser *b = browser();
    return b ? b->search() : QString();
}

void SharedVenuesState::submit(const QString &text)
{
    if (SharedVenueBrowser *b = browser())
        b->submitSearch(text);
    Q_EMIT resultChanged();
}

void SharedVenuesState::clearSearch()
{
    if (SharedVenueBrowser *b = browser())
        b->setSearch(QString());
    Q_EMIT resultChanged();
}

void SharedVenuesState::toggleType(int index)
{
    SharedVenueBrowser *b = browser();
    // The index comes from QML, so its range is checked before the cast to the enum.
    if (!b || index < 0 || index >= int(kAllVenueTypes.size()))
        return;
    const VenueType type = VenueType(index);
    // Choosing the type already in force removes the filter; another type replaces it.
    b->setTypeFilter(b->typeFilter() == type ? std::nullopt : std::optional<VenueType>(type));
    Q_EMIT resultChanged();
}

void SharedVenuesState::clearType()
{
    if (SharedVenueBrowser *b = browser())
        b->setTypeFilter(std::nullopt);
    Q_EMIT resultChanged();
}

void SharedVenuesState::previousPage()
{
    SharedVenueBrowser *b = browser();
    if (b && b->page() > 0)
        b->setPage(b->page() - 1);
    Q_EMIT resultChanged();
}

void SharedVenuesState::nextPage()
{
    SharedVenueBrowser *b = browser();
    // With 3 pages the last is page 2, where this stops. A total of 0 also allows no step, since 0
    // < -1 is false.
    if (b && b->page() < totalPages() - 1)
        b->setPage(b->page() + 1);
    Q_EMIT resultChanged();
}

void SharedVenuesState::retry()
{
    if (SharedVenueBrowser *b = browser())
        b->refresh();
    Q_EMIT resultChanged();
}

QVariant SharedVenuesState::packageAt(int row) const
{
    const QList<VenuePackage> &packages = m_results.packages();
    // A row outside the list gives an invalid QVariant, which callers must expect.
    if (row < 0 || row >= packages.size())
        return {};
    return QVariant::fromValue(packages.at(row));
}
