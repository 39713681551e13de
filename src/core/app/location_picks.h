#pragma once
// LocationPicks: how code outside the screens asks the user for a position. pick() asks the window
// to open the location picker page and waits; the page answers with confirm() or, when it is left
// another way, dismiss(). Without a window attached, or when it goes away, every open request is
// answered with nothing, so nobody waits forever.

#include <QObject>

#include <QCoro/QCoroTask>

#include <map>
#include <optional>

#include "utils/geo_position.h"

class LocationPicks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hostAttached READ hostAttached NOTIFY hostAttachedChanged)
public:
    explicit LocationPicks(QObject *parent = nullptr);
    ~LocationPicks() override;

    // The picked position, or nothing when the picker was left without confirming.
    QCoro::Task<std::optional<GeoPosition>> pick();

    bool hostAttached() const { return m_hostAttached; }
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    // The picker page of request `id` was confirmed at a position, or left.
    Q_INVOKABLE void confirm(int id, double latitude, double longitude);
    Q_INVOKABLE void dismiss(int id);

Q_SIGNALS:
    // For the host: open the picker page for request `id`.
    void pickRequested(int id);
    void hostAttachedChanged();

private:
    class Waiter;
    void answer(int id, std::optional<GeoPosition> position);
    void answerAll();

    std::map<int, Waiter *> m_waiting;
    int m_nextId = 1;
    bool m_hostAttached = false;
};
