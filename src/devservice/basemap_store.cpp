/*
 * Turns the binned GSHHG netCDF files into layers of shapes in normalised Mercator coordinates and
 * keeps them in memory. Store::layer first tries a prepared file from an earlier run; if that is
 * absent or does not match its source, it reads the netCDF file and writes a new prepared one.
 * Shorelines are joined bin by bin into closed polygons, while rivers and borders stay open lines.
 * Both go through LayerBuilder, which needs bins in ascending order and a final finish(). Each
 * layer is loaded once per store, and netCDF reads take turns on one mutex shared by the process.
 */
#include "basemap_store.h"

#include "utils/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <netcdf.h>

#include <cstring>
#include <numbers>
#include <stdexcept>

namespace devservice::basemap {

namespace {

const QString kTag = QStringLiteral("Basemap");
// Where the square Web-Mercator map ends: mercatorY gives 0 at this latitude north and 1 at the
// same latitude south.
constexpr double kMaxLatitude = 85.05112877980659;
constexpr int kMaxDelta = 65535; // bin-relative coordinates run 0..65535 across a bin

// libnetcdf (with HDF5 below it) is not thread-safe.
std::mutex &netcdfMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Owns an open netCDF file. It is not copyable because a second owner would close the same id
// again. Failed reads throw std::runtime_error naming the variable, so the readers below need no
// error checks of their own.
class NcFile {
public:
    explicit NcFile(const QString &path)
    {
        // When this throws, the destructor does not run, so an id that was never opened is not
        // closed.
        if (nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &m_id) != NC_NOERR)
            throw std::runtime_error("cannot open " + path.toStdString());
    }
    ~NcFile() { nc_close(m_id); }
    NcFile(const NcFile &) = delete;
    NcFile &operator=(const NcFile &) = delete;

    bool has(const char *name) const
    {
        int var = 0;
        return nc_inq_varid(m_id, name, &var) == NC_NOERR;
    }
    // For variables holding a single value: the library writes the whole variable to the address
    // given.
    int scalar(const char *name) const
    {
        int value = 0;
        check(nc_get_var_int(m_id, var(name), &value), name);
        return value;
    }
    // `count` has to be the variable's full length, because nc_get_var_int fills the buffer with
    // the whole variable and knows no limit. The same holds for the two readers below.
    std::vector<int> ints(const char *name, std::size_t count) const
    {
        std::vector<int> values(count);
        if (count)
            check(nc_get_var_int(m_id, var(name), values.data()), name);
        return values;
    }
    // Stored as signed shorts, meant as 0..65535.
    std::vector<std::uint16_t> ushorts(const char *name, std::size_t count) const
    {
        std::vector<short> raw(count);
        if (count)
            check(nc_get_var_short(m_id, var(name), raw.data()), name);
        std::vector<std::uint16_t> values(count);
        // Copies the bits unchanged, so a stored -1 becomes 65535.
        std::memcpy(values.data(), raw.data(), count * sizeof(short));
        return values;
    }
    std::vector<signed char> bytes(const char *name, std::size_t count) const
    {
        std::vector<signed char> values(count);
        if (count)
            check(nc_get_var_schar(m_id, var(name), values.data()), name);
        return values;
    }

private:
    int var(const char *name) const
    {
        int id = 0;
        check(nc_inq_varid(m_id, name, &id), name);
        return id;
    }
    static void check(int status, const char *what)
    {
        if (status != NC_NOERR)
            throw std::runtime_error(std::string("netCDF: ") + what + ": " + nc_strerror(status));
    }
    int m_id = -1;
};

// Builds a layer bin by bin: shapes in bin order, points converted from bin-relative units.
class LayerBuilder {
public:
    // Keeps a reference, so the layer must outlive the builder, and its bin size and column count
    // must be set before the first beginBin.
    LayerBuilder(Layer &layer) : m_layer(layer) {}

    // Bins must come in ascending order. A bin's shapes run from its own entry in `binFirstShape`
    // to the next one's: if bin 0 got three shapes, bin 1 starts at 3. Bins passed over get the
    // same start as the next and are thus empty.
    void beginBin(int bin)
    {
        while (int(m_layer.binFirstShape.size()) <= bin)
            m_layer.binFirstShape.push_back(std::uint32_t(m_layer.shapes.size()));
        // Bins are numbered row by row from the north, eastwards from Greenwich. With bins of 20
        // degrees in 18 columns, bin 19 is column 1, row 1: west 20, south 50.
        const int col = bin % m_layer.binColumns;
        const int row = bin / m_layer.binColumns;
        m_west = col * m_layer.binSizeDegrees;
        // Moves the eastern half of 0..360 to negative longitudes, so 340 becomes -20.
        if (m_west >= 180.0)
            m_west -= 360.0;
        m_south = 90.0 - (row + 1) * m_layer.binSizeDegrees;
        m_scale = m_layer.binSizeDegrees / kMaxDelta;
    }
    void beginShape(int level)
    {
        m_shape = Shape{};
        m_shape.first = std::uint32_t(m_layer.points.size() / 2);
        m_shape.level = std::uint8_t(level);
        // Starts the bounds inside out, beyond any coordinate that occurs, so the first point sets
        // all four.
        m_shape.minX = m_shape.minY = 2.0f;
        m_shape.maxX = m_shape.maxY = -1.0f;
    }
    // Coordinates are worked out in double and stored as float; the bounds are taken from the
    // stored floats, so they enclose exactly what is drawn.
    void add(int dx, int dy)
    {
        const float x = float(mercatorX(m_west + dx * m_scale));
        const float y = float(mercatorY(m_south + dy * m_scale));
        m_layer.points.push_back(x);
        m_layer.points.push_back(y);
        m_shape.minX = std::min(m_shape.minX, x);
        m_shape.maxX = std::max(m_shape.maxX, x);
        m_shape.minY = std::min(m_shape.minY, y);
        m_shape.maxY = std::max(m_shape.maxY, y);
    }
    void endShape()
    {
        // `points` holds x and y in turn, so point numbers are half the float index.
        m_shape.count = std::uint32_t(m_layer.points.size() / 2) - m_shape.first;
        if (m_shape.count >= 2)
            m_layer.shapes.push_back(m_shape);
        else
            m_layer.points.resize(std::size_t(m_shape.first) * 2);
    }
    // For polygons whose level is known only once all their pieces have been collected.
    void endShapeWithLevel(int level)
    {
        m_shape.level = std::uint8_t(level);
        endShape();
    }
    // Adds the closing entry, so the table has one more entry than there are bins and the last bin
    // has an end too. readLayer insists on this length and on the last entry being the shape
    // count.
    void finish()
    {
        const std::size_t bins = std::size_t(m_layer.binColumns) * std::size_t(m_layer.binRows);
        while (m_layer.binFirstShape.size() <= bins)
            m_layer.binFirstShape.push_back(std::uint32_t(m_layer.shapes.size()));
    }

private:
    Layer &m_layer;
    Shape m_shape;
    double m_west = 0, m_south = 0, m_scale = 0;
};

// One piece of coast within a bin. `dx` and `dy` point into the arrays held by readShore, so a
// segment is valid only while those exist.
struct Segment {
    int level = 0;
    int entry = 4; // side the segment comes in by: 0 south, 1 east, 2 north, 3 west; 4 = closed
    int exit = 4;
    const std::uint16_t *dx = nullptr;
    const std::uint16_t *dy = nullptr;
    int count = 0;
};

// Distance along `side` going round the bin anticlockwise (south side west to east, east side
// south to north, north side east to west, west side north to south).
int sidePosition(int side, int x, int y)
{
    // Positions grow in the walking direction on all four sides: x = 10000 on the north side,
    // walked east to west, is at 55535.
    switch (side) {
    case 0: return x;
    case 1: return y;
    case 2: return kMaxDelta - x;
    default: return kMaxDelta - y;
    }
}

// The corner at the end of each side going anticlockwise, as an index of the node levels (0 SW,
// 1 SE, 2 NE, 3 NW) and its bin-relative position.
constexpr int kCornerAtEnd[4] = {1, 2, 3, 0};
// Corner positions in the order of the node levels: SW, SE, NE, NW.
constexpr int kCornerX[4] = {0, kMaxDelta, kMaxDelta, 0};
constexpr int kCornerY[4] = {0, 0, kMaxDelta, kMaxDelta};

// Turns one shoreline bin into fill polygons with paint levels.
//
// A piece of coast crossing the bin is oriented with the dry side on its left: following it to
// where it leaves the bin, then going on anticlockwise along the bin's sides to where the next
// piece comes in (taking the corners passed), and so on until the first piece comes round again,
// closes a dry polygon. Its paint level is the odd level at or below the lowest level of the
// pieces and corners it took (land 1, island 3). A bin crossed by no piece is land, lake, island
// or pond whole, as its corners say. Closed pieces inside the bin are polygons of their own level.
void assembleShoreBin(LayerBuilder &out, const std::vector<Segment> &segments, std::array<int, 4> nodeLevel)
{
    // Stays -1 when no piece crosses the bin, which selects the whole-bin case below.
    int highestCrossing = -1;
    for (const Segment &s : segments)
        if (s.entry != 4)
            highestCrossing = std::max(highestCrossing, s.level);
    if (highestCrossing >= 0) // corners never lie deeper than the deepest coast through the bin
        for (int &level : nodeLevel)
            level = std::min(level, highestCrossing);
    const int highestNode = *std::max_element(nodeLevel.begin(), nodeLevel.end());

    if (highestCrossing < 0) {
        // Odd levels are dry and fill the whole bin as a square. Even ones add no shape here.
        if (highestNode % 2 == 1) {
            out.beginShape(highestNode);
            for (int corner : {0, 1, 2, 3})
                out.add(kCornerX[corner], kCornerY[corner]);
            out.endShape();
        }
    } else {
        struct Entry {
            int position;
            int segment; // -1: the corner at the end of the side
        };
        // For each side, the pieces entering there, in walking order, followed by the corner that
        // ends the side.
        std::array<std::vector<Entry>, 4> sides;
        int remaining = 0;
        for (int i = 0; i < int(segments.size()); ++i) {
            const Segment &s = segments[std::size_t(i)];
            // Closed pieces take no part in the walk; they are added at the end.
            if (s.entry > 3)
                continue;
            sides[std::size_t(s.entry)].push_back({sidePosition(s.entry, s.dx[0], s.dy[0]), i});
            ++remaining;
        }
        for (auto &side : sides) {
            std::stable_sort(side.begin(), side.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
            // Its position, 65536, lies beyond any real one, so the corner comes after every entry
            // on its side.
            side.push_back({kMaxDelta + 1, -1});
        }

        // Each round closes one polygon. Example: a single piece enters on the south side at 20000
        // and leaves on the east side at 30000. The walk goes north from there, takes the NE, NW
        // and SW corners, reaches position 20000 on the south side, finds the piece it began with
        // and stops. The polygon is the piece plus three corners.
        while (remaining > 0) {
            int startSide = 0;
            // The corner is last on its side, so a side with the corner in front has no pieces
            // left. With `remaining` above 0, some side still has one.
            while (sides[std::size_t(startSide)].empty() || sides[std::size_t(startSide)].front().segment < 0)
                ++startSide;
            const int start = sides[std::size_t(startSide)].front().segment;
            const Segment &first = segments[std::size_t(start)];
            int low = first.level;
            // Level 0 is only a placeholder; endShapeWithLevel sets the real one.
            out.beginShape(0);
            for (int p = 0; p < first.count; ++p)
                out.add(first.dx[p], first.dy[p]);
            // The starting piece's entry is left in its list on purpose: coming upon it again is
            // what ends the walk.
            int side = first.exit;
            int position = sidePosition(side, first.dx[first.count - 1], first.dy[first.count - 1]);
            // Each turn takes one entry or corner away, so the walk ends.
            for (int guard = 0; guard < int(segments.size()) + 8; ++guard) {
                auto &entries = sides[std::size_t(side)];
                auto it = std::find_if(entries.begin(), entries.end(),
                                       [position](const Entry &e) { return e.position >= position; });
                // Nothing more enters on this side, so the outline follows the side to its corner.
                // The corner's point is added even when an earlier polygon has already used up its
                // entry.
                if (it == entries.end() || it->segment < 0) {
                    const int corner = kCornerAtEnd[side];
                    out.add(kCornerX[corner], kCornerY[corner]);
                    low = std::min(low, nodeLevel[std::size_t(corner)]);
                    if (it != entries.end())
                        entries.erase(it);
                    side = (side + 1) % 4;
                    // The next side is walked from its beginning.
                    position = 0;
                    continue;
                }
                const int next = it->segment;
                entries.erase(it);
                --remaining;
                if (next == start)
                    break;
                const Segment &s = segments[std::size_t(next)];
                for (int p = 0; p < s.count; ++p)
                    out.add(s.dx[p], s.dy[p]);
                // The lowest level counts, since a lake shore (2) and a land coast (1) in one
                // outline enclose land.
                low = std::min(low, s.level);
                side = s.exit;
                position = sidePosition(side, s.dx[s.count - 1], s.dy[s.count - 1]);
            }
            // Gives 1 for levels up to 2, and 3 for levels 3 and 4: with 4, (4 - 1) / 2 is 1 in
            // whole numbers, and 2 * 1 + 1 is 3.
            out.endShapeWithLevel(low <= 1 ? 1 : 2 * ((low - 1) / 2) + 1);
        }
    }

    // These keep even levels too: a lake lying wholly inside the bin becomes a level 2 shape, to
    // be painted over the land.
    for (const Segment &s : segments) {
        if (s.entry != 4)
            continue;
        out.beginShape(s.level);
        for (int p = 0; p < s.count; ++p)
            out.add(s.dx[p], s.dy[p]);
        out.endShape();
    }
}

// Reads the per-bin, per-segment and per-point tables whole, then passes each bin's usable pieces
// and its corner levels to assembleShoreBin.
Layer readShore(const NcFile &nc)
{
    Layer layer;
    const int binMinutes = nc.scalar("Bin_size_in_minutes");
    layer.binSizeDegrees = binMinutes / 60.0;
    layer.binColumns = nc.scalar("N_bins_in_360_longitude_range");
    layer.binRows = nc.scalar("N_bins_in_180_degree_latitude_range");
    const auto bins = std::size_t(nc.scalar("N_bins_in_file"));
    const auto segmentCount = std::size_t(nc.scalar("N_segments_in_file"));
    const auto pointCount = std::size_t(nc.scalar("N_points_in_file"));

    const auto binInfo = nc.ints("Embedded_node_levels_in_a_bin", bins);
    const auto binFirst = nc.ints("Id_of_first_segment_in_a_bin", bins);
    const auto binSegments = nc.ints("N_segments_in_a_bin", bins);
    const auto segInfo = nc.ints("Embedded_npts_levels_exit_entry_for_a_segment", segmentCount);
    const auto segStart = nc.ints("Id_of_first_point_in_a_segment", segmentCount);
    const auto dx = nc.ushorts("Relative_longitude_from_SW_corner_of_bin", pointCount);
    const auto dy = nc.ushorts("Relative_latitude_from_SW_corner_of_bin", pointCount);
    // Antarctica comes twice, as its ice front and as its grounding line (level 6); the ice front
    // is the coast drawn here.
    const auto antarctic = nc.has("Embedded_ANT_flag") ? nc.bytes("Embedded_ANT_flag", segmentCount)
                                                       : std::vector<signed char>(segmentCount, 0);

    // The grid values of `layer` have been set above; beginBin computes positions from them.
    LayerBuilder out(layer);
    std::vector<Segment> segments;
    for (std::size_t bin = 0; bin < bins; ++bin) {
        out.beginBin(int(bin));
        segments.clear();
        for (int k = 0; k < binSegments[bin]; ++k) {
            const std::size_t s = std::size_t(binFirst[bin] + k);
            // One int packs, from the low bits up, the exit side (3 bits), entry side (3), level
            // (3) and point count. 51266 is 100 * 512 + 64 + 2: 100 points, level 1, in by the
            // south side, out by the north. Unsigned, so that the shift for the count brings in
            // zeros.
            const unsigned info = unsigned(segInfo[s]);
            Segment seg;
            seg.level = int((info >> 6) & 7);
            if (seg.level == 6)
                continue;
            // The ice front is painted as ordinary land.
            if (antarctic[s] || seg.level == 5)
                seg.level = 1;
            seg.entry = int((info >> 3) & 7);
            seg.exit = int(info & 7);
            seg.count = int(info >> 9);
            const auto startPoint = std::size_t(segStart[s]);
            // Pieces without points, or reaching past the point table, are left out, so the first
            // and last points can be read without checks later.
            if (seg.count <= 0 || startPoint + std::size_t(seg.count) > pointCount)
                continue;
            seg.dx = dx.data() + startPoint;
            seg.dy = dy.data() + startPoint;
            segments.push_back(seg);
        }
        std::array<int, 4> nodeLevel{};
        // Three bits per corner, SW in the highest group: 585 (octal 1111) means level 1 at all
        // four corners.
        for (int k = 0; k < 4; ++k)
            nodeLevel[std::size_t(k)] = (binInfo[bin] >> (9 - 3 * k)) & 7;
        assembleShoreBin(out, segments, nodeLevel);
    }
    out.finish();
    return layer;
}

// Reads rivers or borders, which share one layout. Unlike the shorelines, counts and levels have
// tables of their own, and nothing is joined: each segment becomes one open line within its bin.
Layer readLines(const NcFile &nc)
{
    Layer layer;
    layer.binSizeDegrees = nc.scalar("Bin_size_in_minutes") / 60.0;
    layer.binColumns = nc.scalar("N_bins_in_360_longitude_range");
    layer.binRows = nc.scalar("N_bins_in_180_degree_latitude_range");
    const auto bins = std::size_t(nc.scalar("N_bins_in_file"));
    const auto segmentCount = std::size_t(nc.scalar("N_segments_in_file"));
    const auto pointCount = std::size_t(nc.scalar("N_points_in_file"));
    const auto binFirst = nc.ints("Id_of_first_segment_in_a_bin", bins);
    const auto binSegments = nc.ints("N_segments_in_a_bin", bins);
    const auto segCount = nc.ints("N_points_for_a_segment", segmentCount);
    const auto segLevel = nc.ints("Hierarchial_level_of_a_segment", segmentCount);
    const auto segStart = nc.ints("Id_of_first_point_in_a_segment", segmentCount);
    const auto dx = nc.ushorts("Relative_longitude_from_SW_corner_of_bin", pointCount);
    const auto dy = nc.ushorts("Relative_latitude_from_SW_corner_of_bin", pointCount);

    LayerBuilder out(layer);
    for (std::size_t bin = 0; bin < bins; ++bin) {
        out.beginBin(int(bin));
        for (int k = 0; k < binSegments[bin]; ++k) {
            const std::size_t s = std::size_t(binFirst[bin] + k);
            const auto start = std::size_t(segStart[s]);
            // A negative count is treated as 0, which endShape then drops as too short.
            const auto count = std::size_t(std::max(segCount[s], 0));
            if (start + count > pointCount)
                continue;
            // The level is stored as it comes: for rivers it is the class that riverWidth takes,
            // for borders 1 marks the national ones.
            out.beginShape(segLevel[s]);
            for (std::size_t p = start; p < start + count; ++p)
                out.add(dx[p], dy[p]);
            out.endShape();
        }
    }
    out.finish();
    return layer;
}

constexpr char kMagic[4] = {'L', 'L', 'B', 'M'};
// Must be raised whenever FileHeader, Shape or the meaning of the data changes; readLayer then
// turns old files away and they are built again.
constexpr std::uint32_t kFormatVersion = 1;

// Written to disk as raw memory, so prepared files are only for machines with the same byte order
// and layout. `pointFloats` counts single floats, two per point. The source's size and time tie
// the file to the netCDF file it was made from.
struct FileHeader {
    char magic[4];
    std::uint32_t version;
    double binSizeDegrees;
    std::int32_t binColumns;
    std::int32_t binRows;
    std::uint64_t shapeCount;
    std::uint64_t pointFloats;
    std::int64_t sourceSize;
    std::int64_t sourceTime;
};

} // namespace

// Not clamped: a bin reaching across the date line to longitude 190 gives about 1.028, so its
// shapes stay in one piece.
double mercatorX(double longitude)
{
    return (longitude + 180.0) / 360.0;
}

// 0 is the north edge, 0.5 the equator and 1 the south edge. The clamp keeps the poles, where the
// projection runs to infinity, on the map's edge.
double mercatorY(double latitude)
{
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    return (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0;
}

// Throws std::runtime_error when the file cannot be read; the file is closed either way. Takes no
// lock itself: the caller has to hold the netCDF mutex, as Store::layer does.
Layer readGshhgLayer(const QString &netcdfPath, LayerKind kind)
{
    NcFile nc(netcdfPath);
    return kind == LayerKind::Shore ? readShore(nc) : readLines(nc);
}

bool writeLayer(const Layer &layer, const QString &path, std::int64_t sourceSize, std::int64_t sourceTime)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written aside and renamed, so a reader (another process preparing the same store) never
    // sees half a file.
    const QString part = path + QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    FileHeader header{};
    std::memcpy(header.magic, kMagic, 4);
    header.version = kFormatVersion;
    header.binSizeDegrees = layer.binSizeDegrees;
    header.binColumns = layer.binColumns;
    header.binRows = layer.binRows;
    header.shapeCount = layer.shapes.size();
    header.pointFloats = layer.points.size();
    header.sourceSize = sourceSize;
    header.sourceTime = sourceTime;
    // A short write counts as a failure.
    const auto write = [&file](const void *data, std::size_t bytes) {
        return file.write(static_cast<const char *>(data), qint64(bytes)) == qint64(bytes);
    };
    // Header, bin table, shapes, points: readLayer expects this order with nothing in between.
    const bool ok = write(&header, sizeof header)
                    && write(layer.binFirstShape.data(), layer.binFirstShape.size() * sizeof(std::uint32_t))
                    && write(layer.shapes.data(), layer.shapes.size() * sizeof(Shape))
                    && write(layer.points.data(), layer.points.size() * sizeof(float));
    // Closed first, so that buffered data is written out before the file gets its final name.
    file.close();
    if (!ok || !QFile::rename(part, path)) {
        QFile::remove(part);
        return QFile::exists(path); // another process may have won the race
    }
    return true;
}

// Gives nothing when the file is absent, comes from another format version or source, or does not
// add up; Store::layer then builds the layer from the netCDF file.
std::optional<Layer> readLayer(const QString &path, std::int64_t sourceSize, std::int64_t sourceTime)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    FileHeader header{};
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header)
        || std::memcmp(header.magic, kMagic, 4) != 0 || header.version != kFormatVersion
        || header.sourceSize != sourceSize || header.sourceTime != sourceTime || header.binColumns <= 0
        || header.binRows <= 0 || header.binColumns > 100000 || header.binRows > 100000)
        return std::nullopt;
    Layer layer;
    layer.binSizeDegrees = header.binSizeDegrees;
    layer.binColumns = header.binColumns;
    layer.binRows = header.binRows;
    // One entry more than there are bins, for the end of the last one.
    const std::size_t bins = std::size_t(header.binColumns) * std::size_t(header.binRows) + 1;
    const qint64 expected = qint64(sizeof header) + qint64(bins * sizeof(std::uint32_t))
                            + qint64(header.shapeCount * sizeof(Shape)) + qint64(header.pointFloats * sizeof(float));
    // A file cut short or with extra bytes is turned away here, before the arrays are allocated.
    if (file.size() != expected)
        return std::nullopt;
    layer.binFirstShape.resize(bins);
    layer.shapes.resize(header.shapeCount);
    layer.points.resize(header.pointFloats);
    const auto read = [&file](void *data, std::size_t bytes) {
        return file.read(static_cast<char *>(data), qint64(bytes)) == qint64(bytes);
    };
    if (!read(layer.binFirstShape.data(), bins * sizeof(std::uint32_t))
        || !read(layer.shapes.data(), layer.shapes.size() * sizeof(Shape))
        || !read(layer.points.data(), layer.points.size() * sizeof(float)))
        return std::nullopt;
    // Every index must stay inside the arrays, whatever the file says.
    if (layer.binFirstShape.back() != layer.shapes.size())
        return std::nullopt;
    // Starts that never decrease and end at the shape count are all within the shape array, and no
    // bin has a negative length.
    for (std::size_t i = 1; i < bins; ++i)
        if (layer.binFirstShape[i] < layer.binFirstShape[i - 1])
            return std::nullopt;
    // Shapes count in points, the array in floats.
    const std::size_t points = layer.points.size() / 2;
    for (const Shape &s : layer.shapes)
        if (std::size_t(s.first) + s.count > points)
            return std::nullopt;
    return layer;
}

Store::Store(QString gshhgDir, QString storeDir) : m_gshhgDir(std::move(gshhgDir)), m_storeDir(std::move(storeDir)) {}

QString Store::defaultGshhgDir()
{
    return QStringLiteral("/usr/share/gmt-gshhg");
}

QString Store::fileStem(LayerKind kind, char resolution)
{
    // In the order of LayerKind's values, which index it; the shoreline at resolution i gives
    // "binned_GSHHS_i".
    static const char *names[] = {"binned_GSHHS_", "binned_river_", "binned_border_"};
    return QString::fromLatin1(names[int(kind)]) + QLatin1Char(resolution);
}

// Goes by the shoreline files alone, in the order of kResolutions. A resolution may be listed
// while its river or border file is absent; layer() then gives null for that kind.
std::vector<char> Store::availableResolutions() const
{
    std::vector<char> found;
    for (char r : kResolutions)
        if (QFileInfo::exists(m_gshhgDir + QLatin1Char('/') + fileStem(LayerKind::Shore, r) + QStringLiteral(".nc")))
            found.push_back(r);
    return found;
}

std::optional<char> Store::resolutionForZoom(int z) const
{
    // About one GSHHG resolution step (a factor of 4-5 in detail) every two zoom levels: crude
    // is ~25 km, low ~5 km, intermediate ~1 km, high ~200 m, full ~40 m.
    const char wanted = z <= 2 ? 'c' : z <= 4 ? 'l' : z <= 7 ? 'i' : z <= 9 ? 'h' : 'f';
    const auto available = availableResolutions();
    if (available.empty())
        return std::nullopt;
    // The list runs in the order of kResolutions, so the last match wins. With c, l and i
    // installed, zoom 9 wants h and gets i.
    std::optional<char> best;
    for (char r : available) // the finest one not above the wanted detail
        if (std::find(kResolutions.begin(), kResolutions.end(), r) <= std::find(kResolutions.begin(), kResolutions.end(), wanted))
            best = r;
    // When everything installed is finer than wanted, the first of them is used: with only f
    // present, zoom 3 gets f.
    return best ? best : available.front();
}

// Null for an unknown resolution and for a source file that is absent or cannot be read; callers
// have to check.
std::shared_ptr<const Layer> Store::layer(LayerKind kind, char resolution)
{
    const auto index = std::size_t(std::find(kResolutions.begin(), kResolutions.end(), resolution) - kResolutions.begin());
    if (index >= kResolutions.size())
        return nullptr;
    Slot &slot = m_slots[std::size_t(kind)][index];
    // Threads asking for the same layer wait for the first to load it, while other layers have
    // their own flag. Errors are caught inside, so a failed or absent source also counts as done
    // and is not tried again by this store.
    std::call_once(slot.once, [&] {
        const QString stem = fileStem(kind, resolution);
        const QFileInfo source(m_gshhgDir + QLatin1Char('/') + stem + QStringLiteral(".nc"));
        if (!source.exists())
            return;
        // Size and modification time identify the source: a prepared file recorded with other
        // values is not used.
        const std::int64_t size = source.size();
        const std::int64_t time = source.lastModified().toSecsSinceEpoch();
        const QString prepared = m_storeDir + QLatin1Char('/') + stem + QStringLiteral(".lbm");
        if (auto loaded = readLayer(prepared, size, time)) {
            slot.layer = std::make_shared<const Layer>(std::move(*loaded));
            return;
        }
        try {
            QElapsedTimer timer;
            timer.start();
            Layer built;
            {
                // Held only while reading netCDF, not while the prepared file is written.
                std::lock_guard lock(netcdfMutex());
                built = readGshhgLayer(source.filePath(), kind);
            }
            // A failed write costs only the time to build the layer again in a later run; the
            // layer in memory is still used.
            if (!writeLayer(built, prepared, size, time))
                Log::warn(kTag, QStringLiteral("Could not write ") + prepared);
            Log::info(kTag, QStringLiteral("Prepared %1 (%2 shapes, %3 points) in %4 ms")
                                .arg(stem)
                                .arg(built.shapes.size())
                                .arg(built.points.size() / 2)
                                .arg(timer.elapsed()));
            // Comes last, because the move empties `built`, which the write and the log line above
            // still need.
            slot.layer = std::make_shared<const Layer>(std::move(built));
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Could not read ") + source.filePath(), e);
        }
    });
    return slot.layer;
}

} // namespace devservice::basemap
