#pragma once
// NavigationIndex: the selected main destination of the shell (0 Home, 1 Catches, 2 Map,
// 3 Venues). It outlives the shell, so the selection survives signing out and in again.

#include <QObject>

class NavigationIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
public:
    static constexpr int kDestinations = 4;
    using QObject::QObject;
    int index() const { return m_index; }
    // Values outside 0 to 3 are ignored.
    void setIndex(int index)
    {
        if (index < 0 || index >= kDestinations || index == m_index)
            return;
        m_index = index;
        Q_EMIT indexChanged();
    }
Q_SIGNALS:
    void indexChanged();

private:
    int m_index = 0;
};
