// Planets: orbit and spin, the gravity and swallowing that stars share, the
// player's touch-down and landing, and the planet's picture.
#include "planet.h"

#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "timer.h"
#include "walkAhead.h"
#include "workers.h"
#include "worldState.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// 4/3 x 3.14 x r cubed, the bodies' own rounding of a sphere's volume.
float sphereMass(float radius)
{
    return static_cast<float>(4.1866666666666665 * static_cast<double>(radius) * radius * radius);
}

// Whether an object at p lies beyond bound from centre along x or y. Its
// distance as pointDistance computes it is then beyond bound too: the float
// square root of a rounded square gives back the number itself, and adding
// the other square can only make it larger. (Offsets too small to square
// without underflow are never taken as beyond.)
inline bool beyondAlongAnAxis(point centre, point p, float bound)
{
    float dx = std::fabs(centre.x - p.x);
    float dy = std::fabs(centre.y - p.y);
    return (dx > bound && dx > 1e-15f) || (dy > bound && dy > 1e-15f);
}

// Where a swallowed object was, and the body that swallowed it.
struct Swallowed {
    size_t body;
    point at;
};

// Objects a worker takes at a time as they meet the bodies.
const size_t MEETGRAIN = 256;

// Takes the objects of list that met marks as swallowed (met[i] a body, not
// none) out of it alone, in list order, noting where they were; order is the
// list's walk, kept for the next.
template <class List>
void takeSwallowed(List& list, std::vector<typename List::iterator>& order, const uint32_t* met, uint32_t none,
                   std::vector<Swallowed>& swallowed)
{
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (met[i] == none) {
            order[kept++] = order[i];
            continue;
        }
        swallowed.push_back({met[i], order[i]->position});
        list.erase(order[i]);
    }
    // Those left, in order, for the next walk of the list to check.
    order.resize(kept);
    keepOrder(list, order);
}

} // namespace

float gravityReach(float radius, float density) { return radius * 10.0f * density / GRAVITYMULTIPLIER; }

point gravityPull(point body, point object, float d, float radius, float density, float mass, int dt)
{
    // An object at the very centre has no direction to fall in.
    if (d <= 0.0f)
        return point{0.0f, 0.0f};
    // Inside the body the pull is that of a uniform ball: it falls linearly
    // to nothing at the centre, so a ship flying through a star leaves as
    // fast as it came instead of being flung by a pull without bound.
    float a = d < radius ? (mass / (radius * radius * radius)) * d * static_cast<float>(dt) * density
                         : (mass / (d * d)) * static_cast<float>(dt) * density;
    point direction = normalize(point{body.x - object.x, body.y - object.y});
    return point{direction.x * a, direction.y * a};
}

void pullAndSwallow(WorldState& world, point centre, float radius, float density, float mass, int dt)
{
    pullAndSwallowAll(world, {Body{centre, radius, density, mass}}, dt);
}

void pullAndSwallowAll(WorldState& world, const std::vector<Body>& bodies, int dt,
                       const std::function<void(size_t)>& afterBody)
{
    struct Reach {
        float reach;
        // Beyond both the radius and the reach an object is neither swallowed
        // nor pulled, so most of a battle far from the body costs no square root.
        float bound;
    };
    std::vector<Reach> reaches;
    reaches.reserve(bodies.size());
    for (const Body& b : bodies) {
        float reach = gravityReach(b.radius, b.density);
        reaches.push_back({reach, std::max(reach, b.radius)});
    }
    // The first body whose radius holds the object, after the pull of those before it; none: the count.
    auto meet = [&](point at, auto&& pull) {
        for (size_t k = 0; k < bodies.size(); ++k) {
            const Body& b = bodies[k];
            if (beyondAlongAnAxis(b.centre, at, reaches[k].bound))
                continue;
            float d = pointDistance(b.centre, at);
            if (d <= b.radius)
                return k;
            if (d <= reaches[k].reach)
                pull(b, d);
        }
        return bodies.size();
    };
    // Every shot and then every ship meets the bodies, each changing only
    // itself: on the workers, all in one job; then the swallowed leave alone.
    // Kept from walk to walk, so that a frame allocates nothing once they have grown.
    static std::vector<ShotList::iterator> shots;
    static std::vector<ShipList::iterator> ships;
    static std::vector<uint32_t> met;  // the body that swallowed each, or none
    listInOrder(world.projectiles, shots);
    listInOrder(world.ships, ships);
    const size_t shotCount = shots.size();
    met.resize(shotCount + ships.size());
    workers::forChunks(met.size(), MEETGRAIN, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            if (i + WALKAHEAD < shotCount)
                __builtin_prefetch(&*shots[i + WALKAHEAD]);
            else if (i + WALKAHEAD < met.size())
                __builtin_prefetch(&*ships[i + WALKAHEAD - shotCount]);
            if (i < shotCount) {
                Projectile& shot = *shots[i];
                met[i] = static_cast<uint32_t>(meet(shot.position, [&](const Body& b, float d) {
                    shot.addVelocity(gravityPull(b.centre, shot.position, d, b.radius, b.density, b.mass, dt));
                }));
                continue;
            }
            Ship& ship = *ships[i - shotCount];
            met[i] = static_cast<uint32_t>(meet(ship.position, [&](const Body& b, float d) {
                ship.registerCollidable(d - b.radius, normalize(point{b.centre.x - ship.position.x,
                                                                      b.centre.y - ship.position.y}));
                ship.addGrav(gravityPull(b.centre, ship.position, d, b.radius, b.density, b.mass, dt));
            }));
        }
    });
    std::vector<Swallowed> swallowed;
    const uint32_t none = static_cast<uint32_t>(bodies.size());
    takeSwallowed(world.projectiles, shots, met.data(), none, swallowed);
    takeSwallowed(world.ships, ships, met.data() + shotCount, none, swallowed);
    // Gathered projectiles first, ships after, each in list order: by body, keeping that order.
    std::stable_sort(swallowed.begin(), swallowed.end(),
                     [](const Swallowed& a, const Swallowed& b) { return a.body < b.body; });
    size_t next = 0;
    for (size_t k = 0; k < bodies.size(); ++k) {
        for (; next < swallowed.size() && swallowed[next].body == k; ++next)
            standardExplosion(swallowed[next].at, world);
        if (afterBody)
            afterBody(k);
    }
}

Planet::Planet(int id_, float radius_, float density_, float orbitRadius_, float orbitSpeed_, float initLoc,
               float rotationalSpeed_, float initRot, int texture_, std::string name_)
    : position{0.0f, 0.0f}, id(id_), landAngle(0.0f), radius(radius_), density(density_), orbitRadius(orbitRadius_),
      orbitSpeed(orbitSpeed_ * 3.14f / 180.0f), orbitAngle(initLoc * 3.14f / 180.0f),
      rotationalSpeed(rotationalSpeed_), rotation(initRot), texture(texture_), velocity{0.0f, 0.0f}, name(name_),
      mass(sphereMass(radius_))
{
    std::cout << name << std::endl;
}

void Planet::update(WorldState& world, Player* player, int dt, point starPosition)
{
    if (advance(dt, starPosition)) {
        pullAndSwallow(world, position, radius, density, mass, dt);
        meetPlayer(world, player, dt);
    }
    draw();
}

bool Planet::advance(int dt, point starPosition)
{
    if (dt == 0)
        return false;
    rotation += rotationalSpeed * static_cast<float>(dt);
    // Where the planet stood on its orbit a frame ago. The star never moves,
    // so this is the position the last update left, except before the first
    // update, when the planet has not been placed on its orbit yet and a
    // velocity from the origin would make a touch-down a crash.
    point old = point{starPosition.x + std::cos(orbitAngle) * orbitRadius,
                      starPosition.y + std::sin(orbitAngle) * orbitRadius};
    orbitAngle += orbitSpeed * static_cast<float>(dt);
    position = point{starPosition.x + std::cos(orbitAngle) * orbitRadius,
                     starPosition.y + std::sin(orbitAngle) * orbitRadius};
    velocity = point{(position.x - old.x) / static_cast<float>(dt), (position.y - old.y) / static_cast<float>(dt)};
    return true;
}

Body Planet::body() const { return Body{position, radius, density, mass}; }

void Planet::meetPlayer(WorldState& world, Player* player, int dt)
{
    if (player) {
        const float r = player->getRadius();
        const float d = pointDistance(position, player->position);
        if (player->isLanded()) {
            // Only the planet the player sits on carries it.
            if (d < r + radius + 10.0f) {
                landAngle += rotationalSpeed * static_cast<float>(dt) * 0.0174444f;
                point before = player->position;
                player->position = point{position.x + std::cos(landAngle) * (r + radius),
                                         position.y + std::sin(landAngle) * (r + radius)};
                player->setAngle(landAngle);
                // The ship moves with the ground under it, in units per ms like
                // every velocity, so it leaves at the same speed at any frame
                // rate. A frame with no time moves nothing and measures nothing:
                // the speed of the last frame that had time stands.
                if (dt > 0) {
                    const float frame = static_cast<float>(dt);
                    player->setVelocity(
                        point{(player->position.x - before.x) / frame, (player->position.y - before.y) / frame});
                }
            }
        } else if (d <= r + radius) {
            landAngle = std::atan2(player->position.y - position.y, player->position.x - position.x);
            float s = pointDistance(player->getVelocity(), velocity);
            if (s < 1.0f) {
                player->setLanded(id);
            } else {
                standardExplosion(player->position, world);
                player->setLanded(id);
                player->takeDamage((s - 1.0f) * 100.0f);
            }
        } else if (d < gravityReach(radius, density)) {
            player->addVelocity(gravityPull(position, player->position, d, radius, density, mass, dt));
        }
    }
}

void Planet::skipTime(long t, point starPosition)
{
    rotation += rotationalSpeed * static_cast<float>(t);
    orbitAngle += orbitSpeed * static_cast<float>(t);
    position = point{starPosition.x + std::cos(orbitAngle) * orbitRadius,
                     starPosition.y + std::sin(orbitAngle) * orbitRadius};
    velocity = point{0.0f, 0.0f};
}

void Planet::draw() const
{
    glPushMatrix();
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, picture ? picture : textureAt(textures, texture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    drawTexturedSquare(radius);
    reportError();
    glPopMatrix();
}

float Planet::getRadius() const { return radius; }

void Planet::setPicture(uint32_t picture_) { picture = picture_; }

uint32_t Planet::getPicture() const { return picture; }

point Planet::getPosition() const { return position; }

point Planet::getVelocity() const { return velocity; }

int Planet::getID() const { return id; }

const std::string& Planet::getName() const { return name; }
