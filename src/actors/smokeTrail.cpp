// The player's exhaust smoke: samples with velocities and counts, drawn as
// shader-animated particle clouds.
#include "smokeTrail.h"

#include "emitterList.h"

#include <GL/glew.h>

SmokeTrail::SmokeTrail()
    : Trail(), size(0.0f), particleSize(0.0f), spinSpeed(0.0f), smokeTexture(0), colorTexture(0), program(0),
      sizeLocation(-1), particleSizeLocation(-1), spinSpeedLocation(-1), velocityLocation(-1), timeLocation(-1),
      positionLocation(-1), randLocation(-1), lifetimeLocation(-1), smokeLocation(-1), colorLocation(-1)
{
}

SmokeTrail::SmokeTrail(int length_, point start, int interval_, float width_, float red_, float green_, float blue_,
                       float size_, float particleSize_, float spinSpeed_, unsigned smokeTexture_,
                       unsigned colorTexture_, emitterList& emitters)
    : Trail(length_, start, interval_, width_, red_, green_, blue_), size(size_), particleSize(particleSize_),
      spinSpeed(spinSpeed_), smokeTexture(smokeTexture_), colorTexture(colorTexture_), program(0),
      sizeLocation(-1), particleSizeLocation(-1), spinSpeedLocation(-1), velocityLocation(-1), timeLocation(-1),
      positionLocation(-1), randLocation(-1), lifetimeLocation(-1), smokeLocation(-1), colorLocation(-1)
{
    velocities.assign(points.size(), point{0.0f, 0.0f});
    seeds.assign(points.size(), 0.0f);
    counts.assign(points.size(), 0u);

    int found = 0;
    if (emitters.getEmitter("smokeTrail", found))
        program = found;
    // Each lookup reports its own missing key or emitter; a missing one stays at -1, which GL ignores.
    const struct {
        const char* key;
        int32_t* location;
    } uniforms[] = {
        {"size", &sizeLocation},         {"particleSize", &particleSizeLocation},
        {"spinSpeed", &spinSpeedLocation}, {"velocity", &velocityLocation},
        {"time", &timeLocation},         {"position", &positionLocation},
        {"rand", &randLocation},         {"lifetime", &lifetimeLocation},
        {"smoke", &smokeLocation},       {"color", &colorLocation},
    };
    for (const auto& uniform : uniforms) {
        int location = -1;
        if (emitters.getUniform(program, uniform.key, location))
            *uniform.location = location;
    }
}

void SmokeTrail::update(point p, int dt, point velocity, unsigned count)
{
    // No ring, or no interval to step by (which would never stop recording).
    if (length == 0 || interval <= 0)
        return;
    const uint32_t s = sampleCount();
    elapsed += dt;
    while (elapsed >= interval) {
        head = (head + 1) % s;
        points[head] = p;
        pointVisible[head] = visible;
        velocities[head] = velocity;
        counts[head] = count;
        seeds[head] = static_cast<float>(gameRand() % 1000);
        elapsed -= interval;
    }
}

void SmokeTrail::draw(point) const
{
    if (length == 0)
        return;
    const uint32_t s = sampleCount();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(static_cast<GLuint>(program));
    glBindTexture(GL_TEXTURE_2D, smokeTexture);
    glUniform1f(sizeLocation, size);
    glUniform1f(particleSizeLocation, particleSize);
    glUniform1f(spinSpeedLocation, spinSpeed);
    glUniform1i(smokeLocation, 0);
    glUniform1i(colorLocation, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glActiveTexture(GL_TEXTURE0);

    // Age of the oldest sample; each newer one is an interval younger.
    float age = static_cast<float>((s - 1) * static_cast<uint32_t>(interval) + static_cast<uint32_t>(elapsed));
    for (uint32_t i = 0; i < s; ++i) {
        uint32_t a = (head + i + 1) % s;
        uint32_t b = previousSample(a);
        if (pointVisible[a] && pointVisible[b]) {
            glUniform1f(timeLocation, age);
            glUniform1f(lifetimeLocation, static_cast<float>(i) / static_cast<float>(s - 1));
            glUniform1f(randLocation, seeds[a]);
            glUniform2f(velocityLocation, velocities[a].x, velocities[a].y);
            glUniform2f(positionLocation, points[a].x, points[a].y);
            glBegin(GL_QUADS);
            for (uint32_t j = 0; j < counts[a]; ++j) {
                // Depths spread evenly over 0..1, every other one lifted by 100 (the shader's
                // second kind of puff); a lone particle sits at depth 0.
                float z = 0.0f;
                if (counts[a] > 1) {
                    z = static_cast<float>(j) / static_cast<float>(counts[a] - 1);
                    if (j % 2 == 0)
                        z += 100.0f;
                }
                glVertex3f(-1.0f, -1.0f, z);
                glVertex3f(-1.0f, 1.0f, z);
                glVertex3f(1.0f, 1.0f, z);
                glVertex3f(1.0f, -1.0f, z);
            }
            glEnd();
        }
        age -= static_cast<float>(interval);
    }

    glUseProgram(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    reportError();
}

const std::vector<point>& SmokeTrail::getVelocities() const { return velocities; }

const std::vector<float>& SmokeTrail::getSeeds() const { return seeds; }

const std::vector<uint32_t>& SmokeTrail::getCounts() const { return counts; }
