/*
 * Turns a list of catch ids into gallery pages and formats what is shown for the current page.
 * Changing the holder, the ids or the initial index runs lookUp(), which copies the matching
 * catches into m_pages and resets the position; it waits until a holder and ids are both present.
 * Most getters derive their value on each read from m_pages, m_index and m_photoIndex, so code
 * that moves the position updates these fields first and emits the signals afterwards. The swipe
 * hint check and the saving of a photo copy run beside this, the latter as a coroutine that must
 * allow for the gallery going away while it waits.
 */
#include "catch_gallery_state.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include <algorithm>

#include "app/qml_singletons.h"
#include "export/location_stripper.h"
#include "utils/log.h"
#include "utils/coro.h"
#include "utils/units.h"

QString galleryDateText(const DateTime &date)
{
    // A fixed locale keeps month names and AM/PM in US English whatever the system language;
    // static, so it is built once.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime dt = date.toQDateTime();
    // CLDR en-US "yMMMd" and "jm", joined by a blank.
    return us.toString(dt.date(), QStringLiteral("MMM d, yyyy")) + QLatin1Char(' ') +
           us.toString(dt.time(), QStringLiteral("h:mm AP"));
}

QString galleryCoordinateText(double latitude, double longitude)
{
    return fixed(latitude, 4) + QStringLiteral(", ") + fixed(longitude, 4);
}

// Weight and length are tested for presence, not value, so a stored 0 still gets an item, while a
// method must also be non-empty. The photo count appears from two photos on.
QVariantList galleryMetadataItems(const Catch &c, UnitSystem unitSystem)
{
    QVariantList items;
    auto add = [&items](const QString &icon, const QString &text) {
        items.append(QVariantMap{{QStringLiteral("icon"), icon}, {QStringLiteral("text"), text}});
    };
    if (c.weightGrams)
        add(QStringLiteral("scale"), formatWeight(unitSystem, *c.weightGrams));
    if (c.lengthMm)
        add(QStringLiteral("straighten"), formatLength(unitSystem, *c.lengthMm));
    if (c.method && !c.method->isEmpty())
        add(QStringLiteral("phishing"), *c.method);
    if (c.photoCount() > 1)
        add(QStringLiteral("photo_library"), QString::number(c.photoCount()) + QStringLiteral(" photos"));
    return items;
}

// The index is zero-based and the text one-based: index 7 of 12 gives "8 of 12". Up to
// kGalleryMaxDots (7) catches the result is empty.
QString galleryPositionText(int index, int count)
{
    if (count <= kGalleryMaxDots)
        return {};
    return QString::number(index + 1) + QStringLiteral(" of ") + QString::number(count);
}

CatchGalleryState::CatchGalleryState(QObject *parent) : QObject(parent) {}

void CatchGalleryState::setCatches(CatchNotifier *catches)
{
    if (catches == m_catches)
        return;
    // On the first call the stored connection is still empty and disconnect simply does nothing.
    // Later it drops the old holder's connection, so a replaced holder can no longer trigger a
    // lookup here.
    disconnect(m_catchesConnection);
    m_catches = catches;
    if (m_catches) {
        // The pages stay as they were looked up; only a lookup that found nothing yet (the holder
        // still loading) is repeated. The personal-best mark follows every change.
        m_catchesConnection = connect(m_catches, &CatchNotifier::changed, this, [this] {
            if (m_pages.isEmpty())
                lookUp();
            Q_EMIT currentChanged();
        });
    }
    Q_EMIT inputsChanged();
    lookUp();
}

void CatchGalleryState::setSettings(SettingsNotifier *settings)
{
    if (settings == m_settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (m_settings)
        m_settingsConnection =
            connect(m_settings, &SettingsNotifier::stateChanged, this, &CatchGalleryState::currentChanged);
    Q_EMIT inputsChanged();
    Q_EMIT currentChanged();
}

void CatchGalleryState::setCatchIds(const QStringList &ids)
{
    // m_idsSet tells an empty list that was assigned from one never assigned: the first assignment
    // goes through even when it is empty and equals m_ids.
    if (m_idsSet && ids == m_ids)
        return;
    m_ids = ids;
    m_idsSet = true;
    Q_EMIT inputsChanged();
    lookUp();
}

void CatchGalleryState::setInitialIndex(int index)
{
    if (index == m_initialIndex)
        return;
    m_initialIndex = index;
    Q_EMIT inputsChanged();
    lookUp();
}

// Rebuilds the pages from m_ids in the caller's order and goes back to the first photo. Without a
// holder or ids it returns early and leaves existing pages untouched.
void CatchGalleryState::lookUp()
{
    if (!m_catches || !m_idsSet)
        return;
    const QList<Catch> &all = m_catches->catches();
    QList<Catch> found;
    int start = 0;
    for (int i = 0; i < m_ids.size(); ++i) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const Catch &c) { return c.id == m_ids[i]; });
        if (it == all.end())
            continue; // an id the journal no longer holds gets no page
        // Counts the pages found before this one, so the start ends at the last found id at or
        // before m_initialIndex. With ids A, B, C and initial index 2, if B is missing, C sets
        // start to 1 and the gallery opens on C. If the wanted id itself is missing, the nearest
        // found one before it opens, or else the first page.
        if (i <= m_initialIndex)
            start = int(found.size());
        found.append(*it);
    }
    // All three fields are set before any signal goes out, because handlers read the getters at
    // once and would otherwise combine new pages with an old index.
    m_pages = found;
    m_index = m_pages.isEmpty() ? 0 : std::clamp(start, 0, int(m_pages.size()) - 1);
    m_photoIndex = 0;
    Q_EMIT pagesChanged();
    Q_EMIT currentIndexChanged();
    Q_EMIT photoIndexChanged();
    Q_EMIT currentChanged();
}

QVariantList CatchGalleryState::pages() const
{
    QVariantList list;
    list.reserve(m_pages.size());
    for (const Catch &c : m_pages)
        list.append(QVariantMap{{QStringLiteral("catchId"), c.id},
                                {QStringLiteral("photos"), c.imagePaths},
                                {QStringLiteral("photoCount"), c.photoCount()}});
    return list;
}

// Gives null when there are no pages, which the getters below turn into empty values. The pointer
// refers into m_pages and must not be kept across a lookUp(), which replaces that list.
const Catch *CatchGalleryState::current() const
{
    return m_index >= 0 && m_index < m_pages.size() ? &m_pages[m_index] : nullptr;
}

// Metric applies until settings are attached.
UnitSystem CatchGalleryState::unitSystem() const
{
    return m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
}

void CatchGalleryState::setCurrentIndex(int index)
{
    if (m_pages.isEmpty())
        return;
    // Clamping is what makes paging stop at the ends: on the last of 5 pages, showNextCatch() asks
    // for 5, gets 4, equals m_index and emits nothing.
    index = std::clamp(index, 0, int(m_pages.size()) - 1);
    if (index == m_index)
        return;
    m_index = index;
    // Another catch starts at its first photo; the counter's total and the buttons follow it.
    m_photoIndex = 0;
    Q_EMIT currentIndexChanged();
    // Needed even if the photo index was already 0, since the counter text and the next-photo
    // button notify through this signal and depend on the new catch's number of photos.
    Q_EMIT photoIndexChanged();
    Q_EMIT currentChanged();
}

// Clamped to the current catch's photos, like setCurrentIndex(); a catch without photos leaves the
// index unchanged.
void CatchGalleryState::setPhotoIndex(int index)
{
    const int photos = photoCount();
    if (photos < 1)
        return;
    index = std::clamp(index, 0, photos - 1);
    if (index == m_photoIndex)
        return;
    m_photoIndex = index;
    Q_EMIT photoIndexChanged();
}

int CatchGalleryState::photoCount() const
{
    const Catch *c = current();
    return c ? c->photoCount() : 0;
}

QString CatchGalleryState::title() const
{
    if (count() < 2)
        return {};
    return QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(count());
}

QString CatchGalleryState::photoCounterText() const
{
    if (photoCount() < 2)
        return {};
    return QString::number(m_photoIndex + 1) + QStringLiteral(" / ") + QString::number(photoCount());
}

QString CatchGalleryState::species() const
{
    const Catch *c = current();
    return c && c->species ? *c->species : QString();
}

// The mark needs statistics and a current catch; it is asked for anew on each read, so
// currentChanged is enough to refresh it.
bool CatchGalleryState::personalBest() const
{
    const QString id = (current() ? current()->id : QString());
    return m_statistics && !id.isEmpty() && m_statistics->isCatchPb(id);
}

void CatchGalleryState::setStatistics(StatisticsValues *statistics)
{
    if (statistics == m_statistics)
        return;
    disconnect(m_statisticsConnection);
    m_statistics = statistics;
    if (m_statistics)
        m_statisticsConnection = connect(m_statistics, &StatisticsValues::changed, this, &CatchGalleryState::currentChanged);
    Q_EMIT inputsChanged();
    Q_EMIT currentChanged();
}

QString CatchGalleryState::dateText() const
{
    const Catch *c = current();
    return c ? galleryDateText(c->date) : QString();
}

QVariantList CatchGalleryState::metadataItems() const
{
    const Catch *c = current();
    return c ? galleryMetadataItems(*c, unitSystem()) : QVariantList();
}

QString CatchGalleryState::description() const
{
    const Catch *c = current();
    return c && c->description ? *c->description : QString();
}

double CatchGalleryState::latitude() const
{
    const Catch *c = current();
    return c ? c->latitude : 0.0;
}

double CatchGalleryState::longitude() const
{
    const Catch *c = current();
    return c ? c->longitude : 0.0;
}

QString CatchGalleryState::coordinateText() const
{
    const Catch *c = current();
    return c ? galleryCoordinateText(c->latitude, c->longitude) : QString();
}

bool CatchGalleryState::mapTilesEnabled() const
{
    return m_settings ? m_settings->state().mapTilesEnabled : true;
}

void CatchGalleryState::setMapExpanded(bool expanded)
{
    if (expanded == m_mapExpanded)
        return;
    m_mapExpanded = expanded;
    Q_EMIT mapExpandedChanged();
}

bool CatchGalleryState::closeOverlay()
{
    if (!m_mapExpanded)
        return false;
    setMapExpanded(false);
    return true;
}

void CatchGalleryState::frameDrawn(bool shown)
{
    if (m_hintChecked)
        return;
    // Set before the conditions below, so the one check is used up even when it decides against
    // the hint.
    m_hintChecked = true;
    if (!shown || !m_settings || m_settings->state().hasSeenPhotoSwipeHint)
        return;
    // The catch shown at opening decides; later catches never bring the hint.
    if (photoCount() <= 1)
        return;
    m_swipeHintShown = true;
    Q_EMIT swipeHintShownChanged();
    // Recorded when the hint starts, not when it ends, so closing the gallery halfway still counts
    // as seen. Nothing is recorded while the settings are not loaded.
    if (m_settings->state().isLoaded)
        startDetached(this, m_settings->markPhotoSwipeHintSeen());
}

void CatchGalleryState::checkAfterFirstFrame(QQuickItem *screen)
{
    QQuickWindow *window = screen ? screen->window() : nullptr;
    // Without a window no frame will come, so the check is settled at once with no hint.
    if (!window) {
        frameDrawn(false);
        return;
    }
    // frameSwapped may come from the render thread; the check runs on ours.
    QPointer<QQuickItem> item(screen);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, item] { frameDrawn(item && item->isVisible() && item->window()); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void CatchGalleryState::swipeHintFinished()
{
    if (!m_swipeHintShown)
        return;
    m_swipeHintShown = false;
    Q_EMIT swipeHintShownChanged();
}

// Relative paths are resolved through the photo library, which needs this object's QML engine;
// absolute ones are read directly. A missing engine, a failed resolve or an unreadable header
// gives an invalid size.
QSize CatchGalleryState::photoPixelSize(const QString &photoPath) const
{
    QString file = photoPath;
    if (!QDir::isAbsolutePath(photoPath)) {
        QQmlEngine *engine = qmlEngine(this);
        if (!engine)
            return {};
        try {
            file = servicesOf(engine).photoLibrary().resolvePhoto(photoPath);
        } catch (const std::exception &) {
            return {};
        }
    }
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // Quarter turns in either direction, mirrored or not, contain the Rotate90 bit and swap the
    // sides: a stored 4000 x 3000 becomes 3000 x 4000. A half turn keeps them.
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

// Only the last extension is split off: "a.b.jpg" gives "a.b-no-location.jpg". A name with nothing
// before its dot, such as ".jpg", falls back to "photo-no-location.jpg", and one without extension
// gets no trailing dot.
QString CatchGalleryState::copyWithoutLocationName(const QString &photoPath)
{
    const QFileInfo info(photoPath);
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("photo") : info.completeBaseName();
    const QString suffix = info.suffix();
    return base + QStringLiteral("-no-location") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

void CatchGalleryState::saveCopyWithoutLocation()
{
    startDetached(this, saveCopyWithoutLocationTask());
}

QCoro::Task<void> CatchGalleryState::saveCopyWithoutLocationTask()
{
    const Catch *shown = current();
    QQmlEngine *engine = qmlEngine(this);
    if (m_savingCopy || !shown || !engine || m_photoIndex < 0 || m_photoIndex >= shown->imagePaths.size())
        co_return;
    const QString kTag = QStringLiteral("CatchGallery");
    QPointer<CatchGalleryState> self(this);
    QPointer<AppServices> app = &servicesOf(engine);
    // Copied before the first co_await: while the dialog is open the pages may be replaced, which
    // would leave `shown` dangling.
    const QString photo = shown->imagePaths.at(m_photoIndex);
    QString source;
    try {
        source = QDir::isAbsolutePath(photo) ? photo : app->photoLibrary().resolvePhoto(photo);
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Photo not found: ") + photo, e);
        app->prompts().message(QStringLiteral("Could not save the copy: ") + errorText(e));
        co_return;
    }
    const QString suffix = QFileInfo(photo).suffix();
    QCoro::Task<std::optional<QString>> picking = app->platform().pickSaveFile(
        QStringLiteral("Save a copy without location"), copyWithoutLocationName(photo),
        {QStringLiteral("Images (*.") + (suffix.isEmpty() ? QStringLiteral("*") : suffix) + QLatin1Char(')')});
    const std::optional<QString> target = co_await picking;
    // An absent or empty target means no file was chosen, so it ends without a message.
    if (!app || !target || target->isEmpty())
        co_return;
    // The gallery may be gone once the dialog returns. Writing and reporting need only local
    // values and `app`, so they go on, while members are touched only if `self` still exists.
    if (self) {
        m_savingCopy = true;
        Q_EMIT savingCopyChanged();
    }
    const QFileInfo targetInfo(*target);
    QString message;
    try {
        QCoro::Task<QString> writing =
            writeCopyWithoutLocationInBackground(source, targetInfo.absolutePath(), targetInfo.fileName());
        const QString written = co_await writing;
        Log::info(kTag, QStringLiteral("Copy without location written to ") + written);
        message = QStringLiteral("Saved a copy without location: ") + QFileInfo(written).fileName();
    } catch (const std::exception &e) {
        // Failure only fills the message, so both outcomes reach the shared ending that reports it
        // and clears m_savingCopy.
        Log::warn(kTag, QStringLiteral("Copy without location failed: ") + *target, e);
        message = QStringLiteral("Could not save the copy: ") + errorText(e);
    }
    if (app)
        app->prompts().message(message);
    if (self) {
        m_savingCopy = false;
        Q_EMIT savingCopyChanged();
    }
}
