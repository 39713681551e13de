#pragma once
// The offline basemap's prepared store: GSHHG (the Global Self-consistent Hierarchical
// High-resolution Geography, as Debian's gmt-gshhg packages install it) read once per resolution
// into files of our own that load in milliseconds.
//
// GSHHG keeps each resolution in three netCDF files of square bins: shorelines (levels 1 land,
// 2 lake, 3 island in lake, 4 pond in island), rivers and canals (WDBII classes) and borders. The
// shoreline bins hold only pieces of coast, clipped at the bin's sides, and the level of the
// bin's four corners. Preparing turns each bin into closed fill polygons with a paint level:
// painted in ascending level over a water background, odd levels in the land colour and even
// levels in the water colour, they give the bin's land and water. The bins stay the index: a tile
// reads the bins it overlaps, found by arithmetic.
//
// Points are stored as normalised Web-Mercator coordinates (0..1 across the world, y down), so
// drawing a tile is a scale and a shift. Each layer is one file "<layer>_<res>.lbm" in the store
// folder, rebuilt when the GSHHG file it came from changes (its size and time are kept in it).

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace devservice::basemap {

enum class LayerKind : std::uint8_t { Shore = 0, River = 1, Border = 2 };

struct Shape {
    std::uint32_t first = 0;   // index of the first point
    std::uint32_t count = 0;
    std::uint8_t level = 0;    // paint level 1-4 (shore), WDBII class (river), border level
    float minX = 0, minY = 0, maxX = 0, maxY = 0; // bounds, normalised Mercator
};

struct Layer {
    double binSizeDegrees = 0;
    int binColumns = 0;
    int binRows = 0;
    std::vector<std::uint32_t> binFirstShape; // binColumns * binRows + 1 entries
    std::vector<Shape> shapes;
    std::vector<float> points;                // x0, y0, x1, y1, ... normalised Mercator

    // The bins whose square meets longitude west..east, latitude south..north (west may be
    // below -180 and east above 180: the columns wrap).
    template <typename F> void forBins(double west, double east, double south, double north, F &&f) const;
};

// Normalised Web-Mercator coordinates of a position; latitudes beyond ±85.0511° are clamped.
double mercatorX(double longitude);
double mercatorY(double latitude);

// GSHHG's resolutions, coarsest first: crude, low, intermediate, high, full.
constexpr std::array<char, 5> kResolutions{'c', 'l', 'i', 'h', 'f'};

// Reads one GSHHG layer straight from its netCDF file. Throws std::runtime_error when the file
// cannot be read. Not thread-safe (libnetcdf is not): the store serialises it.
Layer readGshhgLayer(const QString &netcdfPath, LayerKind kind);

bool writeLayer(const Layer &layer, const QString &path, std::int64_t sourceSize, std::int64_t sourceTime);
// The layer of a prepared file, or nothing when it is missing, damaged or from another source.
std::optional<Layer> readLayer(const QString &path, std::int64_t sourceSize, std::int64_t sourceTime);

class Store {
public:
    // `gshhgDir`: where the binned_*.nc files are; `storeDir`: where the prepared files go.
    Store(QString gshhgDir, QString storeDir);

    // Resolutions whose shoreline file is installed, coarsest first.
    std::vector<char> availableResolutions() const;
    // The resolution a tile of zoom `z` is drawn from (the finest installed one it needs).
    std::optional<char> resolutionForZoom(int z) const;

    // The layer, prepared on first use (and then kept); null when its GSHHG file is missing or
    // unreadable. Thread-safe.
    std::shared_ptr<const Layer> layer(LayerKind kind, char resolution);

    QString gshhgDir() const { return m_gshhgDir; }
    QString storeDir() const { return m_storeDir; }
    static QString defaultGshhgDir();
    static QString fileStem(LayerKind kind, char resolution);

private:
    struct Slot {
        std::once_flag once;
        std::shared_ptr<const Layer> layer;
    };
    QString m_gshhgDir;
    QString m_storeDir;
    std::array<std::array<Slot, kResolutions.size()>, 3> m_slots;
};

template <typename F> void Layer::forBins(double west, double east, double south, double north, F &&f) const
{
    if (binColumns <= 0 || binRows <= 0)
        return;
    const int rowFirst = std::max(0, int((90.0 - north) / binSizeDegrees));
    const int rowLast = std::min(binRows - 1, int((90.0 - south) / binSizeDegrees));
    const int colFirst = int(std::floor(west / binSizeDegrees));
    int colLast = int(std::floor(east / binSizeDegrees));
    // A tile of the whole world (with its margin) takes at most one column on each side twice.
    colLast = std::min(colLast, colFirst + binColumns + 1);
    for (int row = rowFirst; row <= rowLast; ++row) {
        for (int c = colFirst; c <= colLast; ++c) {
            const int col = ((c % binColumns) + binColumns) % binColumns;
            const std::uint32_t bin = std::uint32_t(row * binColumns + col);
            // Bins east of 180° are stored west of it; a column beyond the world's edge is drawn
            // shifted by whole worlds.
            const double start = col * binSizeDegrees;
            const double stored = start >= 180.0 ? start - 360.0 : start;
            const int worlds = int(std::lround((c * binSizeDegrees - stored) / 360.0));
            for (std::uint32_t s = binFirstShape[bin]; s < binFirstShape[bin + 1]; ++s)
                f(shapes[s], worlds);
        }
    }
}

} // namespace devservice::basemap
