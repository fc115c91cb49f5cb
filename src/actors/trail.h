// The sampled path of a moving object: a fixed ring of positions taken at a
// fixed interval, which the glow and smoke trails draw.
#pragma once

#include "basics.h"

#include <cstdint>
#include <vector>

// A ring of length + 1 samples, the newest at head. Each sample remembers
// whether it was taken while the trail was visible, so an owner can stop
// leaving visible samples without clearing the ring. Length 0 is no trail.
class Trail {
public:
    /// The empty trail, which records and draws nothing.
    Trail();
    /// A ring of length + 1 samples, all at start and visible, taken every interval ms.
    Trail(int length, point start, int interval, float width, float red, float green, float blue);

    /// Gathers dt and records p as the newest sample once an interval has passed (one sample per call at most).
    void update(point p, int dt);
    /// Moves every sample to p at once (the owner jumped to another world).
    void clear(point p);
    /// Whether samples recorded from now on are visible.
    void setVisibility(bool v);

    /// The sample positions in ring order.
    const std::vector<point>& getPoints() const;
    /// Per sample, whether it was recorded while visible (one byte a sample:
    /// the trails read these on every draw, and packed bits cost more to read).
    const std::vector<uint8_t>& getPointVisible() const;
    /// Index of the newest sample.
    uint32_t getHead() const;
    /// Time gathered towards the next sample, in ms.
    int32_t getElapsed() const;

protected:
    /// Number of samples in the ring (length + 1), 0 for the empty trail.
    uint32_t sampleCount() const;
    /// The sample recorded just before sample a.
    uint32_t previousSample(uint32_t a) const;

    int32_t interval;
    int32_t elapsed;
    int32_t length;
    uint32_t head;
    float width;
    float red, green, blue;
    std::vector<point> points;
    std::vector<uint8_t> pointVisible;
    bool visible;
};
