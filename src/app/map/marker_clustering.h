#pragma once
// Greedy grid clustering of map markers in screen space at one zoom level.

#include <QList>
#include <QPointF>

struct MarkerCluster {
    QList<int> members;   // indexes into the input, in input order; the first is the seed
    QPointF world;        // mean world position (world pixels at zoom 0) of the members
};
Q_DECLARE_TYPEINFO(MarkerCluster, Q_RELOCATABLE_TYPE);

// Points closer than `radiusPixels` (at `zoom`) to a cluster's seed join that cluster. Seeds are
// taken in input order, so the result is stable for the same input. Points with a non-finite
// coordinate are left out.
QList<MarkerCluster> clusterMarkers(const QList<QPointF> &worldPoints, double zoom, double radiusPixels);
