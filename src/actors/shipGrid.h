// A uniform grid over the ships of one world, for the searches that look for
// ships near a point or along a shot's path, so that a pass no longer tests
// every shot or every ship against every ship.
#pragma once

#include "actorLists.h"
#include "basics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class Ship;

// How the shot and ship passes find the ships their searches consider: by
// walking the whole ship list, or through a ShipGrid. Both give the same
// ships, targets and results; the walk is kept as the reference.
enum class ShipSearch { WALK, GRID };

/// Below this many ships the passes walk the list even when asked for the grid:
/// as quick, and nothing to build.
const size_t GRIDLEASTSHIPS = 16;

// The ships of a list filed by cell. Every ship carries its place in the list
// (its order), and the searches that use the grid break ties by that order, so
// they choose exactly the ship a walk of the list from the front would. Cells
// at the border reach outwards without end, so a ship that leaves the area the
// grid was built over stays filed; a ship at a non-finite position is visited
// by every query. The grid holds pointers into the list: it is valid while no
// ship is added to or removed from the list except through removed(), and no
// ship moves except through moved().
class ShipGrid {
public:
    /// Files every ship of the list in list order; cells are at least minCell wide.
    ShipGrid(ShipList& ships, float minCell);

    /// Whether this grid was built over that list.
    bool covers(const ShipList& ships) const;
    /// Files the ship of that order again at its current position.
    void moved(uint32_t order);
    /// Forgets the ship of that order (it is leaving the list).
    void removed(uint32_t order);
    /// The largest |size / 2| of the filed ships (infinite when one is not finite).
    float largestHalfSize() const;
    /// The first ship in list order with that ID and its order, or null.
    Ship* withID(uint32_t id, uint32_t* order) const;
    /// Where the ship of that order was last filed: its position, while every move goes through moved().
    point filedAt(uint32_t order) const { return where[order]; }
    /// The size, ID and faction of the ship of that order when the grid was built (ships keep theirs).
    float sizeOf(uint32_t order) const { return kept[order].size; }
    int32_t idOf(uint32_t order) const { return kept[order].id; }
    int32_t factionOf(uint32_t order) const { return kept[order].faction; }

    /// Calls visit(ship, order) for every filed ship whose centre lies within
    /// reach of the box lo..hi (and perhaps for others near it), each once, in
    /// no particular order.
    template <class Visit> void visitBox(point lo, point hi, float reach, Visit visit) const;

    /// Calls visit(ship, order) for the filed ships ring by ring of cells around
    /// at, nearest first, leaving out those that cannot be at a squared distance
    /// (as sqPointDistance computes it) of limit() or less; limit() may only
    /// shrink while the search goes on.
    template <class Visit, class Limit> void visitNearest(point at, Visit visit, Limit limit) const;

private:
    struct Span {
        int x0, x1, y0, y1;
    };
    int column(float x) const;
    int row(float y) const;
    int cellOf(point p) const;
    void link(uint32_t order, int cell);
    void unlink(uint32_t order);
    template <class Visit> void visitCell(int cell, Visit& visit) const;
    template <class Visit> void visitCellWithin(int cell, float x0, float x1, float y0, float y1, Visit& visit) const;
    template <class Visit> void visitAll(Visit& visit) const;
    // Allowance for the rounding of the searches' own float arithmetic around p.
    float slack(point p) const;
    // A lower bound of the squared distance from p, as the searches compute it,
    // to any point of the span's cells (border cells reaching outwards without
    // end), or with clip to any ship filed there.
    double nearestSquare(point p, const Span& span, float margin, bool clip) const;

    const ShipList* list;
    std::vector<Ship*> ships;       // by order
    std::vector<point> where;       // by order: the position the ship was filed at
    // What the searches test of every ship, kept beside the filing so that
    // they need not reach into ships they pass over.
    struct Kept {
        float size;
        int32_t id;
        int32_t faction;
    };
    std::vector<Kept> kept;         // by order
    std::vector<int32_t> cellIndex; // by order: the cell (the last for a non-finite position), or -1 once removed
    std::vector<int32_t> next;      // by order: the next ship of the same cell, or -1
    std::vector<int32_t> previous;  // by order
    std::vector<int32_t> heads;     // by cell (the last one holds the non-finite ships)
    mutable std::vector<std::pair<uint32_t, uint32_t>> ids;  // (ID, order), sorted; made when first asked
    mutable bool idsMade;
    point origin;
    float cell;
    float inverse;
    int columns;
    int rows;
    float largestHalf;
    float extent;                   // the largest coordinate magnitude of the area
    point low, high;                // every finite position filed so far lies within these
    size_t filed;
};

template <class Visit> void ShipGrid::visitCell(int c, Visit& visit) const
{
    for (int32_t i = heads[static_cast<size_t>(c)]; i >= 0; i = next[static_cast<size_t>(i)])
        visit(*ships[static_cast<size_t>(i)], static_cast<uint32_t>(i));
}

// Only the ships filed inside the box: the box is wider than any the caller's
// test can pass, so this saves reaching the others without losing one.
template <class Visit>
void ShipGrid::visitCellWithin(int c, float x0, float x1, float y0, float y1, Visit& visit) const
{
    for (int32_t i = heads[static_cast<size_t>(c)]; i >= 0; i = next[static_cast<size_t>(i)]) {
        point p = where[static_cast<size_t>(i)];
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
            visit(*ships[static_cast<size_t>(i)], static_cast<uint32_t>(i));
    }
}

template <class Visit> void ShipGrid::visitAll(Visit& visit) const
{
    for (size_t i = 0; i < ships.size(); ++i) {
        if (cellIndex[i] >= 0)
            visit(*ships[i], static_cast<uint32_t>(i));
    }
}

template <class Visit> void ShipGrid::visitBox(point lo, point hi, float reach, Visit visit) const
{
    float pad = reach + reach * 1e-4f + slack(lo) + slack(hi);
    float x0 = lo.x - pad, x1 = hi.x + pad, y0 = lo.y - pad, y1 = hi.y + pad;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
        visitAll(visit);
        return;
    }
    if (x1 < low.x || x0 > high.x || y1 < low.y || y0 > high.y) {
        visitCell(columns * rows, visit);
        return;
    }
    int cx0 = column(x0), cx1 = column(x1), cy0 = row(y0), cy1 = row(y1);
    if (static_cast<size_t>(cx1 - cx0 + 1) * static_cast<size_t>(cy1 - cy0 + 1) > filed) {
        visitAll(visit);
        return;
    }
    for (int y = cy0; y <= cy1; ++y) {
        for (int x = cx0; x <= cx1; ++x)
            visitCellWithin(y * columns + x, x0, x1, y0, y1, visit);
    }
    visitCell(columns * rows, visit);
}

template <class Visit, class Limit> void ShipGrid::visitNearest(point at, Visit visit, Limit limit) const
{
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
        visitAll(visit);
        return;
    }
    visitCell(columns * rows, visit);
    float margin = slack(at);
    if (nearestSquare(at, {0, columns - 1, 0, rows - 1}, margin, true) > static_cast<double>(limit()))
        return;
    int cx = column(at.x), cy = row(at.y);
    int rings = std::max(std::max(cx, columns - 1 - cx), std::max(cy, rows - 1 - cy));
    // The cells of one ring, as its sides, each visited only while a ship in it
    // could still be near enough. The way from at to any cell further out
    // crosses the ring, so once every side of one is too far (taken as cells
    // without the bounds of the filed ships), so is everything beyond it.
    for (int r = 0; r <= rings; ++r) {
        Span sides[4];
        int count = 0;
        int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, columns - 1);
        if (cy + r < rows)
            sides[count++] = {x0, x1, cy + r, cy + r};
        if (r > 0 && cy - r >= 0)
            sides[count++] = {x0, x1, cy - r, cy - r};
        int y0 = std::max(cy - r + 1, 0), y1 = std::min(cy + r - 1, rows - 1);
        if (r > 0 && cx - r >= 0 && y0 <= y1)
            sides[count++] = {cx - r, cx - r, y0, y1};
        if (r > 0 && cx + r < columns && y0 <= y1)
            sides[count++] = {cx + r, cx + r, y0, y1};
        bool reachable = false;
        for (int i = 0; i < count; ++i) {
            double bound = static_cast<double>(limit());
            if (nearestSquare(at, sides[i], margin, false) > bound)
                continue;
            reachable = true;
            if (nearestSquare(at, sides[i], margin, true) > bound)
                continue;
            for (int y = sides[i].y0; y <= sides[i].y1; ++y) {
                for (int x = sides[i].x0; x <= sides[i].x1; ++x)
                    visitCell(y * columns + x, visit);
            }
        }
        if (!reachable && r > 0)
            return;
    }
}
