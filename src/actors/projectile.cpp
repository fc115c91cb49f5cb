// Shots in flight, the volleys that fire them, the events they raise when they
// hit or run out, and the player's trigger with its laser beam.
#include "projectile.h"

#include "drawBatch.h"
#include "planet.h"
#include "player.h"
#include "ship.h"
#include "shipGrid.h"
#include "star.h"
#include "timer.h"
#include "timerClasses.h"
#include "walkAhead.h"
#include "workers.h"
#include "worldState.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <list>
#include <utility>
#include <vector>

namespace {

// The record of a projectile type, or null for a number that is no type (a
// save or a data file can carry any number).
const projectileData* typeOf(long long type) {
    if (type < 0 || type >= static_cast<long long>(WEAPONDATA.size())) {
        return nullptr;
    }
    return &WEAPONDATA[static_cast<size_t>(type)];
}

// The world the player is in, or null when the player's index points nowhere.
WorldState* playerWorld(Universe& universe) {
    if (universe.player == nullptr) {
        return nullptr;
    }
    int index = universe.player->getWorld();
    if (index < 0 || index >= static_cast<int>(universe.worlds.size())) {
        return nullptr;
    }
    return &universe.worlds[static_cast<size_t>(index)];
}

// The grid when it is one over this world's ships, else null (the searches walk the list).
const ShipGrid* gridOver(const ShipGrid* grid, const WorldState& world) {
    return grid != nullptr && grid->covers(world.ships) ? grid : nullptr;
}

// Steps of 1/50 radian that fit in a random spread; 0 when none does. The
// draw is below 32768, so a larger modulus changes nothing.
int spreadSteps(float spread) {
    double m = static_cast<double>(spread) * 50.0;
    if (!std::isfinite(m)) {
        return 0;
    }
    if (m > 32768.0) {
        m = 32768.0;
    } else if (m < -32768.0) {
        m = -32768.0;
    }
    return static_cast<int>(m);
}

// The green-to-red line from a homing shot's target to the shot.
void drawGuideLine(point from, point to) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_LINES);
    glColor3f(0.2f, 1.0f, 0.2f);
    glVertex2f(from.x, from.y);
    glColor3f(1.0f, 0.2f, 0.2f);
    glVertex2f(to.x, to.y);
    glEnd();
}

// The beam of the laser (type 1): from the player towards the aim point to the
// world's edge, stopped by the nearest ship or body on the way. A ship that
// stops it takes damage x dt.
void fireLaser(Player& player, WorldState& world, point aim, int dt, const projectileData& type) {
    point from = player.position;
    float dx = aim.x - from.x;
    float dy = aim.y - from.y;
    float tx = 0.0f;
    if (dx > 0) {
        tx = (XBOUND - from.x) / dx;
    } else if (dx < 0) {
        tx = (-XBOUND - from.x) / dx;
    }
    float ty = 0.0f;
    if (dy > 0) {
        ty = (YBOUND - from.y) / dy;
    } else if (dy < 0) {
        ty = (-YBOUND - from.y) / dy;
    }
    float t = ((ty > tx && tx != 0) || ty == 0) ? tx : ty;
    point end = {from.x + dx * t, from.y + dy * t};

    Ship* hitShip = nullptr;
    bool found = false;
    float best = 0.0f;
    for (Ship& ship : world.ships) {
        if (intersectCircleLine(from, end, ship.position, collisionRadius)) {
            float d = pointDistance(from, ship.position);
            if (!found || d < best) {
                hitShip = &ship;
                best = d;
                found = true;
            }
        }
    }
    auto blockBy = [&](point centre, float radius) {
        if (intersectCircleLine(from, end, centre, radius)) {
            float d = pointDistance(from, centre);
            if (!found || d < best) {
                hitShip = nullptr;
                best = d;
                found = true;
            }
        }
    };
    for (const Star& star : world.stars) {
        blockBy(star.getPosition(), star.getRadius());
        for (const Planet& planet : star.getPlanets()) {
            blockBy(planet.getPosition(), planet.getRadius());
        }
    }
    if (hitShip != nullptr) {
        end = hitShip->position;
        hitShip->takeDamage(type.damage * static_cast<float>(dt));
    }

    float length = pointDistance(from, end);
    glPushMatrix();
    glTranslatef(from.x, from.y, 0.0f);
    glRotatef((std::atan2(dy, dx) - 1.57f) * 57.2958f, 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXLASER));
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.5f);
    glVertex2f(-20.0f, 0.0f);
    glTexCoord2f(0.0f, 0.5f);
    glVertex2f(-20.0f, length);
    glTexCoord2f(1.0f, 0.5f);
    glVertex2f(20.0f, length);
    glTexCoord2f(1.0f, 0.5f);
    glVertex2f(20.0f, 0.0f);
    glEnd();
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Shots a worker takes at a time, and how far ahead in the list it reads.
const size_t SHOTGRAIN = 256;
const size_t SHOTSAHEAD = 4;

// The ship that the path of a shot of that size from from to to meets, nearest
// to to (first in the list of equals), or null.
Ship* shipBetween(point from, point to, float size, WorldState& world, const ShipGrid* grid) {
    Ship* candidate = nullptr;
    float candidateDistance = 0.0f;
    if (const ShipGrid* ships = gridOver(grid, world)) {
        // The same test on every ship near the path; ties go to the first in the list.
        // No ship moves during the shot pass, so the grid's own copies of the
        // positions and sizes serve, without reaching into each ship.
        uint32_t candidateOrder = 0;
        point lo = {std::min(to.x, from.x), std::min(to.y, from.y)};
        point hi = {std::max(to.x, from.x), std::max(to.y, from.y)};
        ships->visitBox(lo, hi, std::fabs(size) + ships->largestHalfSize(), [&](Ship& ship, uint32_t order) {
            point at = ships->filedAt(order);
            if (intersectCircleLine(to, from, at, size + ships->sizeOf(order) / 2)) {
                float d = pointDistance(to, at);
                if (candidate == nullptr || d < candidateDistance || (d == candidateDistance && order < candidateOrder)) {
                    candidate = &ship;
                    candidateDistance = d;
                    candidateOrder = order;
                }
            }
        });
        return candidate;
    }
    for (Ship& ship : world.ships) {
        if (intersectCircleLine(to, from, ship.position, size + ship.getSize() / 2)) {
            float d = pointDistance(to, ship.position);
            if (candidate == nullptr || d < candidateDistance) {
                candidate = &ship;
                candidateDistance = d;
            }
        }
    }
    return candidate;
}

// The ship nearest to at within homingRange (first in the list of equals), or null.
Ship* nearestTo(point at, float homingRange, WorldState& world, const ShipGrid* grid) {
    float range = homingRange * homingRange;
    Ship* target = nullptr;
    float best = 0.0f;
    if (const ShipGrid* ships = gridOver(grid, world)) {
        uint32_t bestOrder = 0;
        // No ship moves during the shot pass: the grid's copies of the positions serve.
        ships->visitNearest(
            at,
            [&](Ship& ship, uint32_t order) {
                float d = sqPointDistance(at, ships->filedAt(order));
                if (d < range && (target == nullptr || d < best || (d == best && order < bestOrder))) {
                    target = &ship;
                    best = d;
                    bestOrder = order;
                }
            },
            [&] { return target != nullptr ? best : range; });
        return target;
    }
    for (Ship& ship : world.ships) {
        float d = sqPointDistance(at, ship.position);
        if (d < range && (target == nullptr || d < best)) {
            target = &ship;
            best = d;
        }
    }
    return target;
}

// Applies a hit on the path from previous to the shot: the player when it is
// nearer than the candidate ship, else the candidate; true on a hit.
bool strike(Projectile& shot, const projectileData& data, Ship* candidate, point previous, WorldState& world,
            Universe& universe, int now) {
    point position = shot.position;
    float candidateDistance = candidate != nullptr ? pointDistance(position, candidate->position) : 0.0f;

    Player* player = universe.player;
    if (player != nullptr &&
        intersectCircleLine(position, previous, player->position, data.size + player->getRadius() / 2)) {
        float d = pointDistance(position, player->position);
        if (candidate == nullptr || candidateDistance > d) {
            player->takeDamage(data.damage);
            WorldState* where = playerWorld(universe);
            standardExplosion(position, where != nullptr ? *where : world, now);
            return true;
        }
    }

    if (candidate != nullptr) {
        if (data.damage != 0) {
            candidate->takeDamage(data.damage, shot.faction, universe);
            standardExplosion(position, world, now);
        }
        return true;
    }
    return false;
}

} // namespace

Projectile::Projectile(point pos, float angle, WorldState&, int type, float baseXSpd, float baseYSpd,
                       short shooterFaction, std::vector<short> relations)
    : position(pos), shotType(type), theta(angle), lifetimeRemaining(0), xSpd(baseXSpd), ySpd(baseYSpd),
      targetedShipID(0), personalRelations(relations.begin(), relations.end()), faction(shooterFaction) {
    if (const projectileData* data = typeOf(type)) {
        lifetimeRemaining = data->lifetime;
        xSpd += data->speed * std::sin(angle);
        ySpd += data->speed * std::cos(angle);
    }
    calcTheta();
}

void Projectile::calcTheta() { theta = std::atan2(ySpd, -xSpd) - 1.57f; }

void Projectile::addVelocity(point v) {
    xSpd += v.x;
    ySpd += v.y;
}

bool Projectile::affectedByGrav() const {
    const projectileData* data = typeOf(shotType);
    return data != nullptr && data->grav;
}

Projectile::Look Projectile::look(int dt, WorldState& world, const Universe& universe, const ShipGrid* grid) const {
    Look l{};
    const projectileData* data = typeOf(shotType);
    if (data == nullptr) {
        return l;
    }
    l.position = position;
    l.position.x += xSpd * static_cast<float>(dt);
    l.position.y += ySpd * static_cast<float>(dt);
    l.expires = lifetimeRemaining >= 0 && lifetimeRemaining < dt;
    if (l.expires) {
        return l;
    }

    // Shots are harmless for their first 100 ms so that they clear their shooter.
    long long flown = static_cast<long long>(data->lifetime) - lifetimeRemaining;
    l.testsHits = flown > 100;
    bool hits = false;
    if (l.testsHits) {
        l.onPath = shipBetween(position, l.position, data->size, world, grid);
        const Player* player = universe.player;
        hits = l.onPath != nullptr ||
               (player != nullptr && intersectCircleLine(l.position, position, player->position,
                                                         data->size + player->getRadius() / 2));
    }
    l.quiet = !hits;

    l.theta = theta;
    l.xSpd = xSpd;
    l.ySpd = ySpd;
    l.targetedShipID = targetedShipID;
    if (data->homingRange != 0) {
        Ship* target = nullptr;
        if (l.targetedShipID != 0) {
            float keep = 2.0f * data->homingRange;
            Ship* locked = nullptr;
            if (const ShipGrid* ships = gridOver(grid, world)) {
                locked = ships->withID(l.targetedShipID, nullptr);
            } else {
                for (Ship& ship : world.ships) {
                    if (static_cast<uint32_t>(ship.getID()) == l.targetedShipID) {
                        locked = &ship;
                        break;
                    }
                }
            }
            if (locked != nullptr && sqPointDistance(l.position, locked->position) < keep * keep) {
                target = locked;
            } else {
                l.targetedShipID = 0;
            }
        } else {
            target = nearestTo(l.position, data->homingRange, world, grid);
            if (target != nullptr) {
                l.targetedShipID = static_cast<uint32_t>(target->getID());
            }
        }
        l.target = target;
        if (target != nullptr) {
            float desired =
                std::atan2(target->position.y - l.position.y, -(target->position.x - l.position.x)) - 1.57f;
            if (desired < 0) {
                desired += 6.28f;
            }
            if (l.theta < 0) {
                l.theta += 6.28f;
            }
            float turn = desired - l.theta;
            if (std::fabs(turn) > 3.14f) {
                turn += (l.theta > desired) ? 6.28f : -6.28f;
            }
            float limit = data->turnSpeed * static_cast<float>(dt);
            if (turn > limit) {
                turn = limit;
            } else if (turn < -limit) {
                turn = -limit;
            }
            l.theta += turn;
            l.xSpd += std::sin(l.theta) * data->turnSpeed * static_cast<float>(dt);
            l.ySpd += std::cos(l.theta) * data->turnSpeed * static_cast<float>(dt);
        }
        float drag = 1.0f - static_cast<float>(dt) * 0.003f;
        l.xSpd *= drag;
        l.ySpd *= drag;
    }

    // Inside the projectile pass the sprite waits to be drawn with the others of its texture.
    l.texture = textureAt(projTextures, data->texture);
    l.squareReady = l.texture != 0 && drawbatch::gatheringSquares();
    if (l.squareReady) {
        l.square = drawbatch::readySquare(l.position, data->size, l.theta * 57.2958f, -1.0f);
    }

    // A shot that never expires keeps counting down; stop at the bottom of the range.
    long long left = static_cast<long long>(lifetimeRemaining) - dt;
    l.lifetimeRemaining = left < INT_MIN ? INT_MIN : static_cast<int32_t>(left);
    return l;
}

bool Projectile::apply(const Look& l, WorldState& world, Universe& universe, int now) {
    const projectileData* data = typeOf(shotType);
    if (data == nullptr) {
        // A shot of no known type cannot fly, hit or be drawn.
        return false;
    }
    point previous = position;
    position = l.position;

    if (l.expires) {
        if (data->onDeathEffect == 0) {
            if (data->onDeathFragment != -1) {
                projectileSpawn(data->onDeathFragment, {xSpd, ySpd}, position, theta, world, faction);
            }
        } else {
            projectileEvent(world, position, data->onDeathEffect, now);
        }
        return false;
    }

    if (l.testsHits && strike(*this, *data, l.onPath, previous, world, universe, now)) {
        if (data->onHitFragment != -1) {
            projectileSpawn(data->onHitFragment, {xSpd, ySpd}, position, theta, world, faction);
        }
        projectileEvent(world, position, data->onHitEffect, now);
        return false;
    }

    settle(l);
    show(l);
    return true;
}

void Projectile::settle(const Look& l) {
    position = l.position;
    targetedShipID = l.targetedShipID;
    theta = l.theta;
    xSpd = l.xSpd;
    ySpd = l.ySpd;
    lifetimeRemaining = l.lifetimeRemaining;
}

void Projectile::show(const Look& l) const {
    if (l.target != nullptr) {
        drawGuideLine(l.target->position, l.position);
    }
    if (l.squareReady) {
        drawbatch::gatherReady(l.texture, &l.square, 1);
    } else {
        draw();
    }
}

bool Projectile::update(int dt, WorldState& world, Universe& universe, int now, const ShipGrid* grid) {
    return apply(look(dt, world, universe, grid), world, universe, now);
}

Ship* Projectile::shipOnPath(point previousPosition, WorldState& world, const ShipGrid* grid) const {
    const projectileData* data = typeOf(shotType);
    if (data == nullptr) {
        return nullptr;
    }
    return shipBetween(previousPosition, position, data->size, world, grid);
}

Ship* Projectile::nearestInHomingRange(WorldState& world, const ShipGrid* grid) const {
    const projectileData* data = typeOf(shotType);
    if (data == nullptr) {
        return nullptr;
    }
    return nearestTo(position, data->homingRange, world, grid);
}

bool Projectile::handleCollision(point previousPosition, WorldState& world, Universe& universe, int now,
                                 const ShipGrid* grid) {
    const projectileData* data = typeOf(shotType);
    if (data == nullptr) {
        return false;
    }
    return strike(*this, *data, shipOnPath(previousPosition, world, grid), previousPosition, world, universe, now);
}

namespace {

// A run of shots whose frames in the pass come to gathering their sprites
// alone, all of one texture: quiet, with a ready sprite and no guide line.
struct SpriteRun {
    uint32_t end;  // the shot after the run from this one on, or 0 for a shot in no run
    uint32_t texture;
};

bool onlyGathers(const Projectile::Look& look) {
    return look.quiet && look.squareReady && look.target == nullptr;
}

} // namespace

void flyProjectiles(WorldState& world, Universe& universe, int dt, int now, const ShipGrid* grid) {
    // Kept from frame to frame, so that a frame allocates nothing once they have grown.
    static std::vector<ShotList::iterator> shots;
    static std::vector<Projectile::Look> looks;
    static std::vector<drawbatch::ReadySquare> sprites;  // by shot, for those in runs
    static std::vector<SpriteRun> runs;                  // by shot
    // The looks are shared out below: the workers may wake meanwhile.
    if (world.projectiles.size() > SHOTGRAIN) {
        workers::rouse();
    }
    listInOrder(world.projectiles, shots);
    looks.resize(shots.size());
    sprites.resize(shots.size());
    runs.resize(shots.size());
    // The grid makes its table of IDs when first asked: before the workers share it.
    if (const ShipGrid* ships = gridOver(grid, world)) {
        ships->withID(0, nullptr);
    }
    // No ship moves or leaves in this pass, and a shot's frame reads nothing
    // that another shot's frame changes: the looks first, on the workers, each
    // of a frame that changes only its own shot settled there at once; then
    // the frames in order. Shots fired meanwhile go to the front and wait.
    workers::forChunks(shots.size(), SHOTGRAIN, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            if (i + SHOTSAHEAD < last) {
                __builtin_prefetch(&*shots[i + SHOTSAHEAD]);
            }
            Projectile& shot = *shots[i];
            looks[i] = shot.look(dt, world, universe, grid);
            if (looks[i].quiet) {
                shot.settle(looks[i]);
            }
        }
        // The runs, from the back, each within this range; their sprites side by side.
        for (size_t i = last; i-- > first;) {
            const Projectile::Look& look = looks[i];
            if (!onlyGathers(look)) {
                runs[i] = {0, 0};
                continue;
            }
            sprites[i] = look.square;
            bool joins = i + 1 < last && runs[i + 1].end != 0 && runs[i + 1].texture == look.texture;
            runs[i] = {joins ? runs[i + 1].end : static_cast<uint32_t>(i + 1), look.texture};
        }
    });
    size_t kept = 0;
    size_t asked = 0;  // the shots up to which the memory their frames write to was asked for
    for (size_t i = 0; i < shots.size(); ++i) {
        // A frame that ends its shot or hits writes to the shot's node and those
        // beside it in the list (as it leaves) and to the ship it hits: their
        // memory, last written on a worker, is asked for a few shots ahead.
        for (const size_t until = std::min(shots.size(), i + SHOTSAHEAD); asked < until; ++asked) {
            if (runs[asked].end != 0 || looks[asked].quiet) {
                continue;
            }
            __builtin_prefetch(&*shots[asked], 1);
            if (asked + 1 < shots.size()) {
                __builtin_prefetch(&*shots[asked + 1], 1);
            }
            if (looks[asked].onPath != nullptr) {
                __builtin_prefetch(&looks[asked].onPath->hitpoints, 1);
            }
        }
        if (runs[i].end != 0) {
            // Shots that only gather their sprites, gathered at once in order.
            const size_t end = runs[i].end;
            drawbatch::gatherReady(runs[i].texture, &sprites[i], end - i);
            for (size_t k = i; k < end; ++k) {
                shots[kept++] = shots[k];
            }
            i = end - 1;
            continue;
        }
        if (looks[i].quiet) {
            shots[i]->show(looks[i]);
        } else if (!shots[i]->apply(looks[i], world, universe, now)) {
            world.projectiles.erase(shots[i]);
            continue;
        }
        shots[kept++] = shots[i];
    }
    // The shots left, in order, for the next walk of the list to check.
    shots.resize(kept);
    keepOrder(world.projectiles, shots);
}

void Projectile::draw() const {
    const projectileData* data = typeOf(shotType);
    if (data == nullptr) {
        return;
    }
    float s = data->size;
    uint32_t texture = textureAt(projTextures, data->texture);
    // Inside the projectile pass the sprite waits to be drawn with the others of its texture.
    if (drawbatch::gatherSquare(texture, position, s, theta * 57.2958f, -1.0f))
        return;
    glPushMatrix();
    reportError();
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(theta * 57.2958f, 0.0f, 0.0f, -1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    drawTexturedSquare(s);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void projectileSpawn(int type, point shooterVelocity, point shooterPosition, float angle, WorldState& world,
                     short faction) {
    const projectileData* data = typeOf(type);
    if (data == nullptr) {
        return;
    }
    int count = data->numProjectiles;
    float spread = data->spread;
    for (int i = 0; i < count; ++i) {
        // A type that fragments into itself multiplies with every generation;
        // past this many shots a world takes no more, instead of stalling.
        if (world.projectiles.size() >= MOSTPROJECTILESINAWORLD)
            return;
        float shotAngle = angle;
        if (spread == 0) {
            shotAngle = angle;
        } else if (data->uniformSpread && count > 1) {
            shotAngle = angle + spread / static_cast<float>(count - 1) * static_cast<float>(i) - spread / 2;
        } else {
            int steps = spreadSteps(spread);
            int r = steps != 0 ? gameRand() % steps : 0;
            shotAngle = angle + static_cast<float>(r) / 50.0f - spread / 2;
        }
        world.projectiles.push_front(Projectile(shooterPosition, shotAngle, world, type, shooterVelocity.x,
                                                shooterVelocity.y, faction, std::vector<short>()));
    }
}

void projectileSpawn(int type, point shooterVelocity, point shooterPosition, point target, WorldState& world,
                     short faction) {
    float angle = 0.0f;
    if (target.x != shooterPosition.x || target.y != shooterPosition.y) {
        angle = 1.57f - std::atan2(target.y - shooterPosition.y, target.x - shooterPosition.x);
    }
    projectileSpawn(type, shooterVelocity, shooterPosition, angle, world, faction);
}

bool projectileEvent(WorldState& world, point where, int eventNum, int now) {
    if (eventNum == 1) {
        addTimer(new TShockwave(0, clockAfter(now, 2000), 200, now, 2000, where), world);
    } else if (eventNum != 0) {
        std::cout << "Bad eventNum value in projectileEvent " << eventNum << std::endl;
    }
    return false;
}

void Player::shoot(unsigned, WorldState& world, point aim, int dt) {
    if (!keysOn) {
        return;
    }
    if (activeWeaponIndex >= armament.size()) {
        std::cout << "Bad weapon selection " << activeWeaponIndex << std::endl;
        return;
    }
    uint32_t type = armament[activeWeaponIndex];
    const projectileData* data = typeOf(type);
    if (data == nullptr) {
        return;
    }
    float direction = std::atan2(aim.y - position.y, aim.x - position.x);
    float angle = 1.5708f - direction;
    float rel = theta - direction;
    if (rel >= 6.28318f) {
        rel -= 6.28318f;
    }
    if (rel < 0) {
        rel += 6.28318f;
    }
    if (data->minAngle != -1 && data->maxAngle != -1) {
        bool inArc = data->minAngle <= data->maxAngle ? (data->minAngle <= rel && rel <= data->maxAngle)
                                                      : (rel >= data->minAngle || rel <= data->maxAngle);
        if (!inArc) {
            return;
        }
    }

    if (type == 1) {
        fireLaser(*this, world, aim, dt, *data);
        return;
    }

    // Each slot starts cooled, so a weapon is ready the first time it is used.
    while (gunCooling.size() <= activeWeaponIndex) {
        const projectileData* slotType = typeOf(armament[gunCooling.size()]);
        int32_t cooldown = slotType != nullptr ? slotType->cooldown : 0;
        gunCooling.push_back(static_cast<uint32_t>(cooldown > 0 ? cooldown : 0));
    }
    if (static_cast<long long>(gunCooling[activeWeaponIndex]) >= data->cooldown) {
        gunCooling[activeWeaponIndex] = 0;
        projectileSpawn(static_cast<int>(type), {xSpd, ySpd}, position, angle, world, 0);
    }
}
