#pragma once
// VenuesScreenState: the venues destination's own state (tab, filter panel, search text, the two
// banners' flags) and what "My Venues" shows: the filtered venue list, its count line and empty
// state, the updates banner and the suggestions banner. The filters themselves are the
// process-wide VenueFilterState; the venue list, its derived values, the update check and the
// catalogue client come from the engine's object graph.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "venues/providers/venue_list_model.h"

class AppServices;
class SuggestedVenuesState;
class VenueFilterState;

// "1 venue", "2 venues"
QString venueCountText(int count);
// "3 venue updates available"
QString venueUpdatesTitle(int count);
// Names of the listed venues whose id is in `ids`, in list order: the first 3 joined by ", ",
// then " +N more" for the rest; "" when none of them is listed.
QString venueUpdateNames(const QList<Venue> &venues, const QSet<QString> &ids);

class VenuesScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(bool filtersShown READ filtersShown WRITE setFiltersShown NOTIFY filtersShownChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    Q_PROPERTY(VenueFilterState *filters READ filters NOTIFY servicesChanged)
    Q_PROPERTY(bool anyFilterActive READ anyFilterActive NOTIFY filtersChanged)
    Q_PROPERTY(int typeFilter READ typeFilter NOTIFY filtersChanged)
    // [{ index, name, label, icon, color }] in type order.
    Q_PROPERTY(QVariantList venueTypes READ venueTypes CONSTANT)
    Q_PROPERTY(QStringList regions READ regions NOTIFY listChanged)
    Q_PROPERTY(QStringList species READ species NOTIFY listChanged)
    Q_PROPERTY(VenueListModel *venues READ venues CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
    // "" (the grid), "filtered" (nothing matches the filters) or "none" (no venues at all).
    Q_PROPERTY(QString emptyState READ emptyState NOTIFY listChanged)
    Q_PROPERTY(bool tilesEnabled READ tilesEnabled NOTIFY settingsChanged)

    Q_PROPERTY(bool updatesShown READ updatesShown NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesTitle READ updatesTitle NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesNames READ updatesNames NOTIFY updatesChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY updatesChanged)

    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY suggestionsChanged)
    Q_PROPERTY(VenueListModel *suggestions READ suggestions CONSTANT)
    // [{ latitude, longitude, text }]: catches near no venue, "53.123, -8.456".
    Q_PROPERTY(QVariantList detectLocations READ detectLocations NOTIFY suggestionsChanged)

public:
    explicit VenuesScreenState(QObject *parent = nullptr);
    ~VenuesScreenState() override;
    void classBegin() override {}
    void componentComplete() override;
    // Attaches the graph (done by componentComplete inside an engine).
    void attach(AppServices &services);

    int tab() const { return m_tab; }
    void setTab(int tab);
    bool filtersShown() const { return m_filtersShown; }
    void setFiltersShown(bool shown);
    QString searchText() const;
    void setSearchText(const QString &text);
    VenueFilterState *filters() const;
    bool anyFilterActive() const;
    int typeFilter() const;
    QVariantList venueTypes() const;
    QStringList regions() const;
    QStringList species() const;
    VenueListModel *venues() { return &m_list; }
    QString countText() const { return venueCountText(m_list.rowCount()); }
    QString emptyState() const;
    bool tilesEnabled() const;

    bool updatesShown() const;
    QString updatesTitle() const;
    QString updatesNames() const;
    bool updating() const { return m_updating; }

    bool suggestionsShown() const;
    VenueListModel *suggestions() { return &m_suggestions; }
    QVariantList detectLocations() const;

    // Chips: "All" clears the type; a type chip sets it, or clears it when it already was that type.
    Q_INVOKABLE void toggleType(int index);
    Q_INVOKABLE void clearType();
    Q_INVOKABLE void clearAllFilters();
    Q_INVOKABLE void dismissUpdates();
    Q_INVOKABLE void updateAll();
    Q_INVOKABLE void dismissSuggestions();
    // The suggested package at `row`, for the catalogue detail screen.
    Q_INVOKABLE QVariant suggestionAt(int row) const;
    // The portal's new-venue page, without a position or at one.
    Q_INVOKABLE void addVenue();
    Q_INVOKABLE void addVenueAt(double latitude, double longitude);
    // A card's tap: the library venue of that name for its profile page (an invalid value when
    // the list no longer holds it).
    Q_INVOKABLE QVariant openVenue(const QString &name) const;

Q_SIGNALS:
    void tabChanged();
    void filtersShownChanged();
    void filtersChanged();
    void servicesChanged();
    void listChanged();
    void settingsChanged();
    void updatesChanged();
    void suggestionsChanged();
    // "Update All" ended (with its message shown, when the banner was still on screen).
    void updateAllFinished(QString message);

private:
    void refreshList();
    void openPortal(const QUrl &address);

    QPointer<AppServices> m_app;
    std::unique_ptr<SuggestedVenuesState> m_suggested;
    VenueListModel m_list;
    VenueListModel m_suggestions;
    int m_tab = 0;
    bool m_filtersShown = false;
    bool m_suggestionsDismissed = false;
    bool m_updating = false;
    bool m_updatesDismissed = false;
};
