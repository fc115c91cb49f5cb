// The sample ring shared by the glow and smoke trails.
#include "trail.h"

Trail::Trail()
    : interval(0), elapsed(0), length(0), head(0), width(0.0f), red(0.0f), green(0.0f), blue(0.0f), visible(true)
{
}

Trail::Trail(int length_, point start, int interval_, float width_, float red_, float green_, float blue_)
    : interval(interval_), elapsed(0), length(length_ > 0 ? length_ : 0), head(0), width(width_), red(red_),
      green(green_), blue(blue_), visible(true)
{
    // A negative length from a data file is taken as no trail rather than a ring of negative size.
    if (length > 0) {
        points.assign(static_cast<size_t>(length) + 1, start);
        pointVisible.assign(static_cast<size_t>(length) + 1, true);
    }
}

void Trail::update(point p, int dt)
{
    if (length == 0)
        return;
    // Held at the int32 limit: frames longer than the interval, one after
    // another for weeks (or a damaged recording's in a few hundred), would
    // count it past.
    elapsed = addClamped(elapsed, dt);
    if (elapsed < interval)
        return;
    head = (head + 1) % sampleCount();
    points[head] = p;
    pointVisible[head] = visible;
    elapsed -= interval;
}

void Trail::clear(point p)
{
    for (point& sample : points)
        sample = p;
}

void Trail::setVisibility(bool v) { visible = v; }

const std::vector<point>& Trail::getPoints() const { return points; }

const std::vector<uint8_t>& Trail::getPointVisible() const { return pointVisible; }

uint32_t Trail::getHead() const { return head; }

int32_t Trail::getElapsed() const { return elapsed; }

uint32_t Trail::sampleCount() const { return static_cast<uint32_t>(points.size()); }

uint32_t Trail::previousSample(uint32_t a) const { return a == 0 ? sampleCount() - 1 : a - 1; }
