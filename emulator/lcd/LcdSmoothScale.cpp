#include "LcdSmoothScale.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace lcdscale {

namespace {

// One output column (or row) gathers `count` source pixels from `first` on,
// with 14-bit weights that add up to 1 << 14.
struct tTaps
{
    std::vector<int> first;
    std::vector<int> begin; // index of the first weight in `weights`
    std::vector<int> count;
    std::vector<uint32_t> weights;
};

// The fixed-point footprint of every destination pixel along one axis when
// `source` pixels shrink to `target` (< source) pixels: 16.16 positions, a
// first weight for the partial first pixel, full weights, and the rest.
tTaps FootprintTaps(int source, int target)
{
    tTaps taps;
    const int64_t step = (int64_t(source) << 16) / target;
    const int full = int(((int64_t(target) << 14) + source - 1) / source);
    int64_t position = 0;
    for (int i = 0; i < target; ++i, position += step) {
        const int first = int(position >> 16);
        const int partial = int(((0x10000 - (position & 0xffff)) * full) >> 16);
        taps.first.push_back(first);
        taps.begin.push_back(int(taps.weights.size()));
        int count = 0;
        auto add = [&](uint32_t weight) {
            // A pixel past the edge only ever gets weight 0.
            if (first + count < source)
                taps.weights.push_back(weight);
            else
                taps.weights.push_back(0);
            ++count;
        };
        add(uint32_t(partial));
        int rest = (1 << 14) - partial;
        for (; rest > full; rest -= full)
            add(uint32_t(full));
        add(uint32_t(rest));
        // Drop trailing taps past the edge (their weight is 0).
        while (count > 0 && first + count > source) {
            taps.weights.pop_back();
            --count;
        }
        taps.count.push_back(count);
    }
    return taps;
}

using tSizes = std::pair<std::pair<int, int>, std::pair<int, int>>;

struct tPlan
{
    tSizes sizes{{0, 0}, {0, 0}};
    tTaps columns;
    tTaps rows;
};

// The taps of the size pair in use; a new pair (the window was resized)
// replaces them, which takes microseconds.
const tPlan& PlanFor(const QSize& from, const QSize& to)
{
    static tPlan plan;
    const tSizes sizes{{from.width(), from.height()}, {to.width(), to.height()}};
    if (plan.sizes != sizes || plan.columns.first.empty()) {
        plan.sizes = sizes;
        plan.columns = FootprintTaps(from.width(), to.width());
        plan.rows = FootprintTaps(from.height(), to.height());
    }
    return plan;
}

// Horizontal pass of one source row: per output column and channel the
// weighted sum, already divided by 16 as the vertical pass wants it.
void FilterRow(const uint32_t* row, const tTaps& columns, uint32_t* red, uint32_t* green,
               uint32_t* blue)
{
    const int width = int(columns.first.size());
    for (int x = 0; x < width; ++x) {
        const uint32_t* pixel = row + columns.first[x];
        const uint32_t* weight = columns.weights.data() + columns.begin[x];
        uint32_t r = 0, g = 0, b = 0;
        for (int k = 0, n = columns.count[x]; k < n; ++k) {
            const uint32_t p = pixel[k];
            r += weight[k] * ((p >> 16) & 0xFF);
            g += weight[k] * ((p >> 8) & 0xFF);
            b += weight[k] * (p & 0xFF);
        }
        red[x] = r >> 4;
        green[x] = g >> 4;
        blue[x] = b >> 4;
    }
}

// The vertical pass's products, the bulk of its work: 32-bit multiplies,
// which the baseline x86-64 instruction set lacks in vector form, so the
// loops also come in an AVX2 variant chosen at load time where the
// toolchain can do that.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) &&     \
    !defined(KV9_NO_VECTOR_VARIANTS)
#define KV9_VECTOR_VARIANTS __attribute__((target_clones("avx2", "default")))
#else
#define KV9_VECTOR_VARIANTS
#endif

KV9_VECTOR_VARIANTS void Weigh(uint32_t* sums, const uint32_t* planes, uint32_t w, int count)
{
    for (int i = 0; i < count; ++i)
        sums[i] = w * planes[i];
}

KV9_VECTOR_VARIANTS void AddWeighed(uint32_t* sums, const uint32_t* planes, uint32_t w, int count)
{
    for (int i = 0; i < count; ++i)
        sums[i] += w * planes[i];
}

// Filtered rows, one slot of three channel planes per distinct source row;
// the buffers are kept from frame to frame.
struct tRowCache
{
    std::vector<uint32_t> planes; // [slot][channel][x]
    std::vector<int> slot;
    std::vector<uint32_t> sums; // [channel][x] of one output row
};

QImage Filter(const QImage& image, const QSize& size, const tPlan& plan)
{
    static tRowCache cache;
    const int sourceHeight = image.height();
    const int width = size.width();
    const size_t plane = size_t(width);
    cache.planes.resize(size_t(sourceHeight) * 3 * plane);
    cache.slot.assign(sourceHeight, -1);
    cache.sums.resize(3 * plane);

    // Horizontal pass, once per run of equal rows.
    const size_t rowBytes = size_t(image.width()) * 4;
    int distinct = 0;
    const uchar* previous = nullptr;
    for (int y = 0; y < sourceHeight; ++y) {
        const uchar* row = image.constScanLine(y);
        if (previous && std::memcmp(row, previous, rowBytes) == 0) {
            cache.slot[y] = distinct - 1;
            continue;
        }
        uint32_t* planes = cache.planes.data() + size_t(distinct) * 3 * plane;
        FilterRow(reinterpret_cast<const uint32_t*>(row), plan.columns, planes, planes + plane,
                  planes + 2 * plane);
        cache.slot[y] = distinct++;
        previous = row;
    }

    // Vertical pass: every output row sums its source rows' planes. Source
    // rows that share a slot are summed once with their weights added, so
    // an output row inside one dot line costs one product per channel.
    QImage scaled(size, QImage::Format_RGB32);
    uint32_t* sums = cache.sums.data();
    const int count3 = int(3 * plane);
    for (int y = 0; y < size.height(); ++y) {
        const int first = plan.rows.first[y];
        const uint32_t* weight = plan.rows.weights.data() + plan.rows.begin[y];
        int groups = 0;
        int groupSlot[16];
        uint32_t groupWeight[16];
        for (int k = 0, n = plan.rows.count[y]; k < n; ++k) {
            if (weight[k] == 0)
                continue;
            const int slot = cache.slot[first + k];
            if (groups > 0 && groupSlot[groups - 1] == slot) {
                groupWeight[groups - 1] += weight[k];
                continue;
            }
            if (groups == 16)
                return QImage(); // a footprint this tall: shrinking beyond 1/16
            groupSlot[groups] = slot;
            groupWeight[groups] = weight[k];
            ++groups;
        }
        for (int group = 0; group < groups; ++group) {
            const uint32_t w = groupWeight[group];
            const uint32_t* planes = cache.planes.data() + size_t(groupSlot[group]) * 3 * plane;
            if (group == 0)
                Weigh(sums, planes, w, count3);
            else
                AddWeighed(sums, planes, w, count3);
        }
        if (groups == 0)
            std::memset(sums, 0, 3 * plane * sizeof(uint32_t));
        uint32_t* out = reinterpret_cast<uint32_t*>(scaled.scanLine(y));
        const uint32_t* r = sums;
        const uint32_t* g = sums + plane;
        const uint32_t* b = sums + 2 * plane;
        for (int x = 0; x < width; ++x)
            out[x] = 0xFF000000u | ((r[x] >> 24) << 16) | ((g[x] >> 24) << 8) | (b[x] >> 24);
    }
    return scaled;
}

bool Applicable(const QImage& image, const QSize& size)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32 && size.width() > 0 &&
           size.height() > 0 && size.width() < image.width() && size.height() < image.height() &&
           // At most 16 source rows per output row: down to about 1/14.
           size.height() * 14 >= image.height();
}

// A picture with every shade in every channel, to compare with Qt once.
const QImage& Probe(const QSize& size)
{
    static QImage probe;
    if (probe.size() != size) {
        probe = QImage(size, QImage::Format_RGB32);
        std::mt19937 random(2480);
        for (int y = 0; y < size.height(); ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(probe.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
        }
        // Runs of equal rows, as the canvas has them.
        for (int y = 1; y < size.height(); y += 3)
            std::memcpy(probe.scanLine(y), probe.constScanLine(y - 1), size_t(size.width()) * 4);
    }
    return probe;
}

} // namespace

QImage SmoothScaleDownUnchecked(const QImage& image, const QSize& size)
{
    if (!Applicable(image, size))
        return QImage();
    return Filter(image, size, PlanFor(image.size(), size));
}

QImage SmoothScaleDown(const QImage& image, const QSize& size)
{
    if (!Applicable(image, size))
        return QImage();
    // Whether the filter gives Qt's pixels, found once per size pair.
    static std::map<tSizes, bool> matchesQt;
    const tSizes sizes{{image.width(), image.height()}, {size.width(), size.height()}};
    auto verdict = matchesQt.find(sizes);
    if (verdict == matchesQt.end()) {
        const QImage& probe = Probe(image.size());
        const QImage mine = Filter(probe, size, PlanFor(image.size(), size));
        const QImage qt = probe.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
        verdict = matchesQt.emplace(sizes, !mine.isNull() && mine == qt).first;
    }
    if (!verdict->second)
        return QImage();
    return Filter(image, size, PlanFor(image.size(), size));
}

} // namespace lcdscale
