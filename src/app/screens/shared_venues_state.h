#pragma once
// SharedVenuesState: the catalogue browser ("Catalog"): search on submit, the type chips, the
// current page of results with its count line and page controls. The search text, type and page
// are the process-wide SharedVenueBrowser's, so the browser keeps them while the screen changes.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "venues/providers/venue_list_model.h"

class AppServices;
class SharedVenueBrowser;

// "1 shared venue", "12 shared venues"
QString sharedVenueCountText(qint64 count);
// The tile's species chips: the first species and "+N" for the others; none without species.
QStringList sharedVenueSpeciesChips(const QStringList &species);

class SharedVenuesState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // "loading", "error", "empty" or "results"
    Q_PROPERTY(QString view READ view NOTIFY resultChanged)
    Q_PROPERTY(VenueListModel *results READ results CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY resultChanged)
    Q_PROPERTY(int page READ page NOTIFY resultChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY resultChanged)
    Q_PROPERTY(QString pageText READ pageText NOTIFY resultChanged)
    Q_PROPERTY(int typeFilter READ typeFilter NOTIFY resultChanged)
    Q_PROPERTY(QString search READ search NOTIFY resultChanged)

public:
    explicit SharedVenuesState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(AppServices &services);

    QString view() const;
    VenueListModel *results() { return &m_results; }
    QString countText() const;
    int page() const;
    int totalPages() const;
    QString pageText() const;
    int typeFilter() const;
    QString search() const;

    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void toggleType(int index);
    Q_INVOKABLE void clearType();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void retry();
    Q_INVOKABLE QVariant packageAt(int row) const;
    Q_INVOKABLE QStringList speciesChips(const QStringList &species) const { return sharedVenueSpeciesChips(species); }

Q_SIGNALS:
    void resultChanged();

private:
    void refreshRows();
    SharedVenueBrowser *browser() const;
    QPointer<AppServices> m_app;
    VenueListModel m_results;
};
