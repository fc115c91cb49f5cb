// The player's exhaust: a trail whose samples also carry an emission velocity,
// a particle count and a seed, drawn as shader-animated puffs of smoke.
#pragma once

#include "trail.h"

#include <cstdint>
#include <vector>

class emitterList;

// Each sample becomes a cloud of counts[i] quads that the "smokeTrail" shaders
// turn into particles drifting from the sample along its velocity as it ages.
// Batched, the same picture costs less: each puff is drawn only as far out as
// it can show, a sample that shows nowhere not at all, and by a program made
// from the same shaders that reads the colour ramp once a vertex.
class SmokeTrail : public Trail {
public:
    /// The empty trail.
    SmokeTrail();
    /// A trail as Trail builds it, drawn with the "smokeTrail" emitter and its ten uniforms.
    SmokeTrail(int length, point start, int interval, float width, float red, float green, float blue, float size,
               float particleSize, float spinSpeed, unsigned smokeTexture, unsigned colorTexture,
               emitterList& emitters);

    /// Gathers dt and records p with its velocity and count once per whole interval passed (several samples per call).
    void update(point p, int dt, point velocity, unsigned count);
    /// Draws the smoke of every visible sample, oldest first; the point is not used.
    void draw(point current) const;

    /// Per sample, its emission velocity.
    const std::vector<point>& getVelocities() const;
    /// Per sample, its random seed (0..999).
    const std::vector<float>& getSeeds() const;
    /// Per sample, its particle count.
    const std::vector<uint32_t>& getCounts() const;

private:
    float size;
    float particleSize;
    float spinSpeed;
    uint32_t smokeTexture;
    uint32_t colorTexture;
    int32_t program;
    /// The ten uniforms' locations, in the order of the uniform table in the source.
    int32_t locations[10];
    std::vector<point> velocities;
    std::vector<float> seeds;
    std::vector<uint32_t> counts;
};
