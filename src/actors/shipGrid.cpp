// The ship grid: filing ships by cell in list order, keeping the filing up to
// date as ships move or leave, and the lookup of a ship by its ID.
#include "shipGrid.h"

#include "ship.h"
#include "walkAhead.h"
#include "workers.h"

namespace {

// A removed ship's cell.
const int32_t UNFILED = -1;
// At most this many cells a ship, so a sparse world does not pay for empty cells.
const size_t CELLSPERSHIP = 4;
// Ships a pass worker reads at a time as a grid is built.
const size_t GRIDGRAIN = 128;

} // namespace

ShipGrid::ShipGrid(ShipList& shipList, float minCell)
    : list(&shipList), idsMade(false), origin{0, 0}, cell(1), inverse(1), columns(1), rows(1), largestHalf(0),
      extent(0), low{0, 0}, high{0, 0}, filed(0)
{
    // The ships in list order, their links followed from both ends at once
    // (kept for the next grid this thread builds, so it allocates nothing).
    thread_local std::vector<ShipList::iterator> walked;
    listInOrder(shipList, walked);
    // This thread's: the workers reach it through the reference, not by its name.
    const std::vector<ShipList::iterator>& order = walked;
    const size_t n = order.size();
    // What the grid keeps of each ship, read from the ships (scattered over the
    // heap) on the pass workers, each into its own place.
    ships.resize(n);
    kept.resize(n);
    where.resize(n);
    workers::forChunks(n, GRIDGRAIN, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            if (i + WALKAHEAD < last)
                __builtin_prefetch(&*order[i + WALKAHEAD]);
            Ship& ship = *order[i];
            ships[i] = &ship;
            kept[i] = {ship.getSize(), ship.getID(), ship.getFaction()};
            where[i] = ship.position;
        }
    });
    float lowX = 0, lowY = 0, highX = 0, highY = 0;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        float half = std::fabs(kept[i].size / 2);
        if (!(half <= largestHalf))
            largestHalf = std::isnan(half) ? INFINITY : half;
        point p = where[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        if (!any) {
            lowX = highX = p.x;
            lowY = highY = p.y;
            any = true;
        }
        lowX = std::min(lowX, p.x);
        highX = std::max(highX, p.x);
        lowY = std::min(lowY, p.y);
        highY = std::max(highY, p.y);
    }
    origin = {lowX, lowY};
    low = {lowX, lowY};
    high = {highX, highY};
    extent = std::max(std::max(std::fabs(lowX), std::fabs(highX)), std::max(std::fabs(lowY), std::fabs(highY)));
    double width = static_cast<double>(highX) - lowX;
    double height = static_cast<double>(highY) - lowY;
    // About one ship a cell where they are evenly spread, never finer than asked.
    double size = std::max(static_cast<double>(minCell), std::sqrt(width * height / static_cast<double>(n + 1)));
    size = std::max(size, 1.0);
    double limit = static_cast<double>(CELLSPERSHIP * n + 16);
    while ((std::floor(width / size) + 1) * (std::floor(height / size) + 1) > limit)
        size *= 1.5;
    cell = static_cast<float>(size);
    inverse = 1.0f / cell;
    columns = static_cast<int>(std::floor(width / size)) + 1;
    rows = static_cast<int>(std::floor(height / size)) + 1;

    heads.assign(static_cast<size_t>(columns * rows + 1), -1);
    cellIndex.assign(n, UNFILED);
    next.assign(n, -1);
    previous.assign(n, -1);
    for (uint32_t i = 0; i < n; ++i)
        link(i, cellOf(where[i]));
}

bool ShipGrid::covers(const ShipList& shipList) const { return list == &shipList; }

int ShipGrid::column(float x) const
{
    float u = std::floor((x - origin.x) * inverse);
    if (!(u > 0))
        return 0;
    return u >= static_cast<float>(columns - 1) ? columns - 1 : static_cast<int>(u);
}

int ShipGrid::row(float y) const
{
    float u = std::floor((y - origin.y) * inverse);
    if (!(u > 0))
        return 0;
    return u >= static_cast<float>(rows - 1) ? rows - 1 : static_cast<int>(u);
}

int ShipGrid::cellOf(point p) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return columns * rows;
    return row(p.y) * columns + column(p.x);
}

float ShipGrid::slack(point p) const
{
    float m = std::max(std::max(std::fabs(p.x), std::fabs(p.y)), extent);
    return 1.0f + m * 1e-5f;
}

double ShipGrid::nearestSquare(point p, const Span& span, float margin, bool clip) const
{
    double left = span.x0 == 0 ? -INFINITY : origin.x + static_cast<double>(span.x0) * cell;
    double right = span.x1 == columns - 1 ? INFINITY : origin.x + static_cast<double>(span.x1 + 1) * cell;
    double bottom = span.y0 == 0 ? -INFINITY : origin.y + static_cast<double>(span.y0) * cell;
    double top = span.y1 == rows - 1 ? INFINITY : origin.y + static_cast<double>(span.y1 + 1) * cell;
    if (clip) {
        // No filed ship lies outside the box of the filed positions.
        left = std::max(left, static_cast<double>(low.x));
        right = std::min(right, static_cast<double>(high.x));
        bottom = std::max(bottom, static_cast<double>(low.y));
        top = std::min(top, static_cast<double>(high.y));
        if (left > right + margin || bottom > top + margin)
            return INFINITY;
    }
    double dx = std::max(std::max(left - p.x, static_cast<double>(p.x) - right), 0.0);
    double dy = std::max(std::max(bottom - p.y, static_cast<double>(p.y) - top), 0.0);
    double d = std::sqrt(dx * dx + dy * dy) - margin;
    return d > 0 ? d * d * (1.0 - 1e-4) : 0.0;
}

void ShipGrid::link(uint32_t order, int c)
{
    int32_t& head = heads[static_cast<size_t>(c)];
    next[order] = head;
    previous[order] = -1;
    if (head >= 0)
        previous[static_cast<size_t>(head)] = static_cast<int32_t>(order);
    head = static_cast<int32_t>(order);
    cellIndex[order] = c;
    ++filed;
}

void ShipGrid::unlink(uint32_t order)
{
    int32_t c = cellIndex[order];
    if (c == UNFILED)
        return;
    if (previous[order] >= 0)
        next[static_cast<size_t>(previous[order])] = next[order];
    else
        heads[static_cast<size_t>(c)] = next[order];
    if (next[order] >= 0)
        previous[static_cast<size_t>(next[order])] = previous[order];
    cellIndex[order] = UNFILED;
    --filed;
}

void ShipGrid::moved(uint32_t order)
{
    if (order >= ships.size() || cellIndex[order] == UNFILED)
        return;
    point p = ships[order]->position;
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        extent = std::max(extent, std::max(std::fabs(p.x), std::fabs(p.y)));
    }
    int c = cellOf(p);
    where[order] = p;
    if (c != cellIndex[order]) {
        unlink(order);
        link(order, c);
    }
}

void ShipGrid::removed(uint32_t order)
{
    if (order < ships.size())
        unlink(order);
}

float ShipGrid::largestHalfSize() const { return largestHalf; }

Ship* ShipGrid::withID(uint32_t id, uint32_t* order) const
{
    if (!idsMade) {
        ids.reserve(ships.size());
        for (uint32_t i = 0; i < ships.size(); ++i)
            ids.push_back({static_cast<uint32_t>(ships[i]->getID()), i});
        // Sorting the pairs keeps the first in list order first among equal IDs.
        std::sort(ids.begin(), ids.end());
        idsMade = true;
    }
    auto found = std::lower_bound(ids.begin(), ids.end(), std::make_pair(id, 0u));
    for (; found != ids.end() && found->first == id; ++found) {
        if (cellIndex[found->second] != UNFILED) {
            if (order != nullptr)
                *order = found->second;
            return ships[found->second];
        }
    }
    return nullptr;
}
