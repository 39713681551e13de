#pragma once
// CatchGalleryState: the C++ side of one opening of the catch gallery (CatchGalleryScreen.qml
// declares one). It looks the given catch ids up in the catch holder once, when its inputs are
// complete: the pages are fixed from then on (a catch removed later keeps its page, its photos may
// then fail to load). What the overlays show follows the settings (units, tiles) and is formatted
// here: the title "2 / 5", the photo counter, the metadata lines, the position dots or "8 of 12",
// the expanded map's header. It also keeps the current catch and photo, the expanded map and the
// swipe hint, which is shown once in the application's lifetime.

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "models/catch.h"
#include "models/unit_system.h"
#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/statistics_values.h"

// "Jun 14, 2025 6:42 AM" (US English, month abbreviated, 12-hour clock).
QString galleryDateText(const DateTime &date);
// "53.2707, -9.0568": latitude and longitude with exactly four decimals.
QString galleryCoordinateText(double latitude, double longitude);
// The metadata items of a catch, in display order, each {icon, text}: weight, length, method and,
// for several photos, "3 photos".
QVariantList galleryMetadataItems(const Catch &c, UnitSystem unitSystem);
// Catch position under the photos: dots for up to this many catches, else "n of N".
inline constexpr int kGalleryMaxDots = 7;
QString galleryPositionText(int index, int count); // "" when dots are shown or there is one catch

class CatchGalleryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the catch holder (`Catches`), the settings (`Settings`), the ids in the caller's order
    // and the position to open at.
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    // Personal bests (optional: without it no catch is marked).
    Q_PROPERTY(StatisticsValues *statistics READ statistics WRITE setStatistics NOTIFY inputsChanged)
    Q_PROPERTY(QStringList catchIds READ catchIds WRITE setCatchIds NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(int initialIndex READ initialIndex WRITE setInitialIndex NOTIFY inputsChanged)

    // The pages: one map per catch {catchId, photos (paths), photoCount}; fixed once looked up.
    Q_PROPERTY(QVariantList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(int count READ count NOTIFY pagesChanged)

    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int photoIndex READ photoIndex WRITE setPhotoIndex NOTIFY photoIndexChanged)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY currentIndexChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentIndexChanged)               // "" for one catch
    Q_PROPERTY(QString photoCounterText READ photoCounterText NOTIFY photoIndexChanged)
    Q_PROPERTY(bool canShowPreviousPhoto READ canShowPreviousPhoto NOTIFY photoIndexChanged)
    Q_PROPERTY(bool canShowNextPhoto READ canShowNextPhoto NOTIFY photoIndexChanged)
    Q_PROPERTY(bool showDots READ showDots NOTIFY pagesChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY currentIndexChanged)

    // The current catch's overlays.
    Q_PROPERTY(QString species READ species NOTIFY currentChanged)
    Q_PROPERTY(bool personalBest READ personalBest NOTIFY currentChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY currentChanged)
    Q_PROPERTY(QVariantList metadataItems READ metadataItems NOTIFY currentChanged)
    Q_PROPERTY(QString description READ description NOTIFY currentChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY currentChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY currentChanged)
    Q_PROPERTY(QString coordinateText READ coordinateText NOTIFY currentChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY currentChanged)

    Q_PROPERTY(bool mapExpanded READ mapExpanded WRITE setMapExpanded NOTIFY mapExpandedChanged)
    // The hint overlay runs (shown only while the current catch has several photos).
    Q_PROPERTY(bool swipeHintShown READ swipeHintShown NOTIFY swipeHintShownChanged)
    // A copy of the shown photo without location is being written.
    Q_PROPERTY(bool savingCopy READ savingCopy NOTIFY savingCopyChanged)

public:
    explicit CatchGalleryState(QObject *parent = nullptr);

    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *catches);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *settings);
    StatisticsValues *statistics() const { return m_statistics; }
    void setStatistics(StatisticsValues *statistics);
    QStringList catchIds() const { return m_ids; }
    void setCatchIds(const QStringList &ids);
    int initialIndex() const { return m_initialIndex; }
    void setInitialIndex(int index);

    QVariantList pages() const;
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    int photoIndex() const { return m_photoIndex; }
    void setPhotoIndex(int index);
    int photoCount() const;
    QString title() const;
    QString photoCounterText() const;
    bool canShowPreviousPhoto() const { return m_photoIndex > 0; }
    bool canShowNextPhoto() const { return m_photoIndex < photoCount() - 1; }
    bool showDots() const { return count() >= 2 && count() <= kGalleryMaxDots; }
    QString positionText() const { return galleryPositionText(m_index, count()); }

    QString species() const;
    bool personalBest() const;
    QString dateText() const;
    QVariantList metadataItems() const;
    QString description() const;
    double latitude() const;
    double longitude() const;
    QString coordinateText() const;
    bool mapTilesEnabled() const;

    bool mapExpanded() const { return m_mapExpanded; }
    void setMapExpanded(bool expanded);
    bool swipeHintShown() const { return m_swipeHintShown; }

    // Paging as the swipes and buttons do; each does nothing at the ends.
    Q_INVOKABLE void showNextCatch() { setCurrentIndex(m_index + 1); }
    Q_INVOKABLE void showPreviousCatch() { setCurrentIndex(m_index - 1); }
    Q_INVOKABLE void showNextPhoto() { setPhotoIndex(m_photoIndex + 1); }
    Q_INVOKABLE void showPreviousPhoto() { setPhotoIndex(m_photoIndex - 1); }
    // Escape: closes the expanded map and gives true; gives false when there was nothing to close
    // (the page itself then closes).
    Q_INVOKABLE bool closeOverlay();
    // The gallery has drawn its first frame: runs the swipe hint check once; `shown` says whether
    // the gallery is still on screen.
    Q_INVOKABLE void frameDrawn(bool shown);
    // Runs frameDrawn once the window of `screen` has shown its next frame (on this thread).
    Q_INVOKABLE void checkAfterFirstFrame(QQuickItem *screen);
    // The hint's animation has run to its end.
    Q_INVOKABLE void swipeHintFinished();
    // The size of a photo as shown (EXIF orientation applied), read from its header; invalid
    // when it cannot be read. For the 100 % zoom.
    Q_INVOKABLE QSize photoPixelSize(const QString &photoPath) const;

    // "Save a copy without location": asks where, then writes the shown photo there without its
    // location tags (the library's file is only read) and reports the outcome as a snackbar.
    Q_INVOKABLE void saveCopyWithoutLocation();
    QCoro::Task<void> saveCopyWithoutLocationTask();
    bool savingCopy() const { return m_savingCopy; }
    // "pike.jpg" → "pike-no-location.jpg"
    static QString copyWithoutLocationName(const QString &photoPath);

Q_SIGNALS:
    void inputsChanged();
    void pagesChanged();
    void currentIndexChanged();
    void photoIndexChanged();
    void currentChanged();
    void mapExpandedChanged();
    void swipeHintShownChanged();
    void savingCopyChanged();

private:
    void lookUp();
    const Catch *current() const;
    UnitSystem unitSystem() const;

    QPointer<CatchNotifier> m_catches;
    QPointer<SettingsNotifier> m_settings;
    QMetaObject::Connection m_settingsConnection;
    QPointer<StatisticsValues> m_statistics;
    QMetaObject::Connection m_statisticsConnection;
    QMetaObject::Connection m_catchesConnection;
    QStringList m_ids;
    bool m_idsSet = false;
    int m_initialIndex = 0;
    bool m_lookedUp = false;
    QList<Catch> m_pages;
    int m_index = 0;
    int m_photoIndex = 0;
    bool m_mapExpanded = false;
    bool m_swipeHintShown = false;
    bool m_hintChecked = false;
    bool m_savingCopy = false;
};
