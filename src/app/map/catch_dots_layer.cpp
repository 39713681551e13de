/*
 * Converts points to zoom-0 world pixels once, when they are set, so that a repaint or hit test
 * only has to project them through the map's current camera. Style setters and scene or
 * pixel-ratio changes mark the dot image stale, and the next updatePaintNode redraws it before
 * placing any dot, because the image's side sets both the quad size and the culling margin.
 * Drawing, dotAt and dotPosition use the same projection plus offsetFromMap, which keeps hits
 * aligned with what is on screen.
 */
#include "map/catch_dots_layer.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTextureMaterial>

#include <cmath>
#include <memory>

namespace {

// One node for every dot: a list of textured triangles (two per dot) over a dot image.
class DotsNode : public QSGGeometryNode {
public:
    DotsNode() : geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0)
    {
        geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        geometry.setVertexDataPattern(QSGGeometry::StreamPattern);
        // Geometry and material are members of the node, so the ownership flags stay unset; with
        // them the scene graph would try to delete objects that were never allocated on their own.
        setGeometry(&geometry);
        material.setFiltering(QSGTexture::Linear);
        setMaterial(&material);
    }
    QSGGeometry geometry;
    QSGTextureMaterial material;
    // The material keeps only a raw pointer, so the node has to own the texture for as long as it
    // is drawn.
    std::unique_ptr<QSGTexture> texture;
    double imageSide = 0; // logical pixels covered by the texture
};

// The same for the software scene graph, which draws no custom geometry: one node that paints
// the dot image at every position with the scene's painter.
class SoftwareDotsNode : public QSGRenderNode {
public:
    explicit SoftwareDotsNode(QQuickWindow *window) : m_window(window) {}

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter || image.isNull())
            return;
        const QRegion *clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip); // before the transform
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        // Whole-pixel positions keep QPainter on its plain blit path (no resampling per dot).
        const double half = imageSide / 2;
        for (const QPointF &p : std::as_const(positions))
            painter->drawImage(QPoint(qRound(p.x() - half), qRound(p.y() - half)), image);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }

    QImage image;
    double imageSide = 0;
    QList<QPointF> positions;
    QRectF bounds;

private:
    QQuickWindow *m_window;
};

// The dot image: a filled circle with a border, antialiased, one transparent pixel around it.
QImage dotImage(double dotSize, double borderWidth, const QColor &fill, const QColor &border, qreal dpr,
                double *logicalSide)
{
    // The spare pixel on each side lets the antialiased edge fade out instead of being cut off. A
    // 16-pixel dot has side 18; at a ratio of 1.25 that is 22.5, rounded up to 23 image pixels.
    const double side = dotSize + 2;
    const int pixels = std::max(1, int(std::ceil(side * dpr)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales by the rounded size (23 / 18, not 1.25), so the drawing fills the image exactly and
    // stays centred.
    painter.scale(pixels / side, pixels / side);
    const QPointF centre(side / 2, side / 2);
    // A pen strokes half its width on either side of the outline. Size 16 with border 1.5 gives
    // radius 7.25, and the border's outer edge lands at 8.
    const double radius = (dotSize - borderWidth) / 2;
    painter.setBrush(fill);
    // Width 0 needs NoPen, since a QPen of width 0 still draws a one-pixel line.
    if (borderWidth > 0)
        painter.setPen(QPen(border, borderWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, radius, radius);
    painter.end();
    *logicalSide = side;
    return image;
}

} // namespace

CatchDotsLayer::CatchDotsLayer(QQuickItem *parent) : MapLayerItem(parent)
{
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
}

CatchDotsLayer::~CatchDotsLayer() = default;

void CatchDotsLayer::setPoints(const MapPointList &points)
{
    // m_points holds a reference to the shared data, so anyone changing the list detaches to a new
    // address. Equal address and count therefore mean unchanged points, without comparing them; an
    // equal list in other storage is treated as new.
    if (points.points.constData() == m_points.points.constData() && points.count() == m_points.count())
        return; // the same shared list
    m_points = points;
    m_world.clear();
    // One entry per point in the same order, so an index from dotAt is also an index into the
    // points. Entries that are not finite stay in the list and are skipped when drawing and hit
    // testing.
    m_world.reserve(points.points.size());
    for (const GeoPoint &p : std::as_const(m_points.points))
        m_world.append(MapProjection::geoToWorld(p));
    update();
    emit pointsChanged();
}

void CatchDotsLayer::setDotSize(double size)
{
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes.
    if (size == m_dotSize || !(size > 0))
        return;
    m_dotSize = size;
    m_textureDirty = true;
    update();
    emit styleChanged();
}

void CatchDotsLayer::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_textureDirty = true;
    update();
    emit styleChanged();
}

void CatchDotsLayer::setBorderColor(const QColor &color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    m_textureDirty = true;
    update();
    emit styleChanged();
}

void CatchDotsLayer::setBorderWidth(double width)
{
    if (width == m_borderWidth || width < 0)
        return;
    m_borderWidth = width;
    m_textureDirty = true;
    update();
    emit styleChanged();
}

void CatchDotsLayer::itemChange(ItemChange change, const ItemChangeData &data)
{
    MapLayerItem::itemChange(change, data);
    // The image is rendered for one pixel ratio and its texture belongs to one window, so either
    // change makes it stale.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        m_textureDirty = true;
        update();
    }
}

// The amount to add to a map pixel to get this item's pixel: a direct child of the map at (10, 20)
// gives (-10, -20). Deeper items need the full mapping through their parents.
QPointF CatchDotsLayer::offsetFromMap() const
{
    if (!map())
        return {};
    if (parentItem() == map())
        return -position();
    return mapFromItem(map(), QPointF(0, 0));
}

// Does no culling, so a dot outside the viewport still has a position; without a map or with an
// index out of range both coordinates are NaN.
QPointF CatchDotsLayer::dotPosition(int index) const
{
    if (!map() || index < 0 || index >= m_world.size())
        return {qQNaN(), qQNaN()};
    const MapProjection proj = map()->projection();
    const QPointF w = m_world[index];
    return proj.worldToScreen(QPointF(proj.nearestWorldX(w.x()), w.y())) + offsetFromMap();
}

int CatchDotsLayer::dotAt(QPointF position) const
{
    if (!map() || !isVisible() || m_world.isEmpty())
        return -1;
    const MapProjection proj = map()->projection();
    const QPointF offset = offsetFromMap();
    // With size 16 the reach is 16 / 2 + 3 = 11 pixels; comparing squared distances saves a square
    // root per dot.
    const double reach = m_dotSize / 2 + kHitSlack;
    const double reach2 = reach * reach;
    // Later dots are drawn over earlier ones: search from the end.
    for (qsizetype i = m_world.size() - 1; i >= 0; --i) {
        const QPointF w = m_world[i];
        if (!std::isfinite(w.x()) || !std::isfinite(w.y()))
            continue;
        const QPointF s = proj.worldToScreen(QPointF(proj.nearestWorldX(w.x()), w.y())) + offset;
        const double dx = s.x() - position.x();
        const double dy = s.y() - position.y();
        if (dx * dx + dy * dy <= reach2)
            return int(i);
    }
    return -1;
}

// The margin keeps dots whose centre is just outside the item but whose edge still shows. The
// result carries no point indices, which is why dotAt walks m_world itself.
QList<QPointF> CatchDotsLayer::visibleDots(double margin) const
{
    QList<QPointF> visible;
    if (!map() || m_world.isEmpty())
        return visible;
    const MapProjection proj = map()->projection();
    const QPointF offset = offsetFromMap();
    const QRectF area = boundingRect().adjusted(-margin, -margin, margin, margin);
    visible.reserve(m_world.size());
    for (const QPointF &w : std::as_const(m_world)) {
        if (!std::isfinite(w.x()) || !std::isfinite(w.y()))
            continue;
        const QPointF s = proj.worldToScreen(QPointF(proj.nearestWorldX(w.x()), w.y())) + offset;
        if (area.contains(s))
            visible.append(s);
    }
    return visible;
}

// With a threaded renderer this runs on the render thread while the GUI thread is blocked, so it
// may read the item's members and write m_drawn and m_textureDirty without a lock.
QSGNode *CatchDotsLayer::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QQuickWindow *win = window();
    if (!win) {
        delete oldNode;
        return nullptr;
    }
    const bool software = win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (software)
        return updateSoftwareNode(oldNode);

    auto *node = static_cast<DotsNode *>(oldNode);
    if (!node)
        node = new DotsNode;

    // The flag lives in the item but the texture in the node, so a newly made node needs a texture
    // even when the flag is already clear.
    if (m_textureDirty || !node->texture) {
        double side = 0;
        const QImage image = dotImage(m_dotSize, m_borderWidth, m_color, m_borderColor,
                                      win->effectiveDevicePixelRatio(), &side);
        node->texture.reset(win->createTextureFromImage(image));
        // Must directly follow the reset above: until then the material still points to the freed
        // texture.
        node->material.setTexture(node->texture.get());
        node->imageSide = side;
        m_textureDirty = false;
        node->markDirty(QSGNode::DirtyMaterial);
    }

    const QList<QPointF> visible = visibleDots(node->imageSide / 2);
    m_drawn = int(visible.size());
    const double half = node->imageSide / 2;
    QSGGeometry &geometry = node->geometry;
    // Six vertices per dot, as there is no index buffer to share corners. A dot at (100, 50) with
    // side 18 spans 91 to 109 across and 41 to 59 down. With no visible dots the node stays, with
    // empty geometry.
    geometry.allocate(int(visible.size()) * 6);
    QSGGeometry::TexturedPoint2D *v = geometry.vertexDataAsTexturedPoint2D();
    for (const QPointF &s : visible) {
        const float l = float(s.x() - half), r = float(s.x() + half);
        const float t = float(s.y() - half), b = float(s.y() + half);
        // Texture coordinates 0 to 1 cover the whole image because the texture was created without
        // the atlas option.
        v[0].set(l, t, 0, 0);
        v[1].set(r, t, 1, 0);
        v[2].set(l, b, 0, 1);
        v[3].set(r, t, 1, 0);
        v[4].set(r, b, 1, 1);
        v[5].set(l, b, 0, 1);
        v += 6;
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

QSGNode *CatchDotsLayer::updateSoftwareNode(QSGNode *oldNode)
{
    auto *node = static_cast<SoftwareDotsNode *>(oldNode);
    if (!node)
        node = new SoftwareDotsNode(window());
    if (m_textureDirty || node->image.isNull()) {
        double side = 0;
        const qreal dpr = window()->effectiveDevicePixelRatio();
        node->image = dotImage(m_dotSize, m_borderWidth, m_color, m_borderColor, dpr, &side);
        // Uses the ratio of the real width, so the image covers exactly its logical side: 23 / 18
        // gives 18, where a screen ratio of 1.25 would give 18.4.
        node->image.setDevicePixelRatio(node->image.width() / side);
        node->imageSide = side;
        m_textureDirty = false;
    }
    node->positions = visibleDots(node->imageSide / 2);
    node->bounds = boundingRect();
    m_drawn = int(node->positions.size());
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}
