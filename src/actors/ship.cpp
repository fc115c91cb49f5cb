// Computer-controlled ships: construction from a ship type, the four
// behaviours, gunnery with lead, damage and grudges, drawing, and the ship
// pass shared out over the pass workers.
#include "ship.h"

#include "drawBatch.h"
#include "player.h"
#include "projectile.h"
#include "shipGrid.h"
#include "timer.h"
#include "walkAhead.h"
#include "workers.h"
#include "worldState.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <utility>

namespace {

const float SPEEDLIMIT = 10.0f;
const float HOVERDISTANCE = 500.0f;
const float PATROLDISTANCE = 1250.0f;

// Faction a's attitude to faction b; a faction outside the table is neutral.
int16_t relation(const Universe& universe, long long a, long long b) {
    if (a < 0 || a >= static_cast<long long>(universe.factionRelations.size())) {
        return 0;
    }
    const std::vector<int16_t>& row = universe.factionRelations[static_cast<size_t>(a)];
    if (b < 0 || b >= static_cast<long long>(row.size())) {
        return 0;
    }
    return row[static_cast<size_t>(b)];
}

// The record of a projectile type, or null for a number that is no type.
const projectileData* weaponType(uint32_t type) {
    return type < WEAPONDATA.size() ? &WEAPONDATA[type] : nullptr;
}

// The world the player is in, or null when the player's index points nowhere.
WorldState* worldOf(Universe& universe, const Player& player) {
    int index = player.getWorld();
    if (index < 0 || index >= static_cast<int>(universe.worlds.size())) {
        return nullptr;
    }
    return &universe.worlds[static_cast<size_t>(index)];
}

// Scales a velocity down to the speed limit.
void limitSpeed(float& x, float& y) {
    float speed = magnitude({x, y});
    if (speed > SPEEDLIMIT) {
        x = x / speed * SPEEDLIMIT;
        y = y / speed * SPEEDLIMIT;
    }
}

// A squared distance as the whole number the gunnery compares, saturating
// instead of wrapping when it is beyond the unsigned range.
uint32_t truncatedSquare(float d) {
    if (!(d < 4294967295.0f)) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(d);
}

// The enemy a ship's guns turn to among the ships a grid gives nearest first:
// the smallest truncated squared distance nearer than the player, the first in
// list order on a tie, which is the ship a walk of the list would keep.
struct NearestEnemy {
    explicit NearestEnemy(uint32_t playerKey) : limit(playerKey), best(playerKey) {}

    // Whether the ship at list place at, d away and of faction theirs, is now the target.
    bool offer(const Ship& other, uint32_t at, float d, const Universe& universe, int32_t ours, int32_t theirs) {
        if (!(d < 4000000.0f && relation(universe, ours, theirs) == -100 && d < static_cast<float>(limit))) {
            return false;
        }
        uint32_t key = truncatedSquare(d);
        if (target != nullptr && !(key < best || (key == best && at < order))) {
            return false;
        }
        target = &other;
        best = key;
        order = at;
        return true;
    }

    // How far the grid must still look: past the target no ship can replace it.
    float reach() const { return target != nullptr ? static_cast<float>(best) + 1.0f : 4000000.0f; }

    uint32_t limit;
    uint32_t best;
    const Ship* target = nullptr;
    uint32_t order = 0;
};

} // namespace

Ship::Ship(point pos, std::string shipTypeName, unsigned shipFaction, Universe& universe)
    : position(pos), ID(universe.getNewShipID()), theta(0), aiType(4), xSpd(0), ySpd(0), thrust(20),
      hitpoints(100), trail(), gravity{0, 0}, faction(static_cast<int32_t>(shipFaction)), texture(0), size(40),
      shiptype(std::move(shipTypeName)) {
    if (static_cast<long long>(shipFaction) > static_cast<long long>(universe.factionRelations.size()) - 1) {
        faction = 0;
        std::cout << "Bad faction " << faction << std::endl;
    }
    bool found = false;
    for (const shipDataStruct& type : universe.shipTypes) {
        if (type.name != shiptype) {
            continue;
        }
        aiType = type.aiType;
        texture = type.texture;
        thrust = type.thrust;
        hitpoints = type.hitpoints;
        weapons = type.weapons;
        size = type.size;
        if (type.trailName == "glowTrail") {
            int points = type.length / 20;
            trail = GlowTrail(points > 0 ? points : 0, position, 20, 10.0f, type.red, type.green, type.blue,
                              universe.emitters);
        }
        found = true;
        break;
    }
    if (!found) {
        std::cout << "Error, bad ship name passed to ship constructor: " << shiptype << std::endl;
    }
    print();
}

bool Ship::update(int dt, int now, Universe& universe, Player* player, const ShipGrid* grid) {
    WorldState* world = player != nullptr ? worldOf(universe, *player) : nullptr;
    ShipAim aim{};
    ShipFate fate = fly(dt, player, world != nullptr, aim);
    if (fate != ShipFate::FLIES) {
        leave(fate, now, world, player);
        return false;
    }
    if (aim.fires) {
        uint32_t best = 0;
        const Ship* target = gunneryTargetFrom(aim.from, universe, *world, *player, grid, best);
        fireGuns(aim, target != nullptr ? ShipState{target->position, target->getVelocity()}
                                        : ShipState{player->position, player->getVelocity()},
                 best, *world);
    }
    trail.draw(position);
    return true;
}

ShipFate Ship::fly(int dt, const Player* player, bool canFire, ShipAim& aim) {
    aim = ShipAim{false, position, {xSpd, ySpd}};
    for (uint32_t& cooling : gunCooling) {
        cooling += static_cast<uint32_t>(dt);
    }
    if (hitpoints <= 0) {
        return ShipFate::FALLS;
    }

    if (player != nullptr) {
        if (pointDistance(player->position, position) < collisionRadius) {
            return ShipFate::RAMS;
        }
        point toPlayer = {player->position.x - position.x, player->position.y - position.y};
        switch (aiType) {
        case 1:
        case 2: {
            point u = normalize(toPlayer);
            float sign = aiType == 1 ? 1.0f : -1.0f;
            xSpd += sign * u.x * thrust;
            ySpd += sign * u.y * thrust;
            limitSpeed(xSpd, ySpd);
            calcTheta();
            break;
        }
        case 3: {
            calcTheta();
            float r = magnitude(toPlayer);
            float k = thrust / r;
            if (r < HOVERDISTANCE) {
                k = -k;
            }
            float offBand = std::fabs(r - HOVERDISTANCE);
            if (offBand < 0.2f * HOVERDISTANCE) {
                k *= offBand / (0.2f * HOVERDISTANCE);
                xSpd += toPlayer.x * k * static_cast<float>(dt);
                ySpd += toPlayer.y * k * static_cast<float>(dt);
                for (int i = 0; i < dt; ++i) {
                    xSpd *= 0.98f;
                    ySpd *= 0.98f;
                }
                theta = std::atan2(toPlayer.y, toPlayer.x) - 1.57f;
            } else {
                xSpd += toPlayer.x * k;
                ySpd += toPlayer.y * k;
            }
            limitSpeed(xSpd, ySpd);
            break;
        }
        case 4: {
            point u = normalize(toPlayer);
            float r = pointDistance(player->position, position);
            float T = thrust;
            float outward = r > PATROLDISTANCE ? 1.0f : -1.0f;
            point steer = {0, 0};
            if (gravity.x == 0 && gravity.y == 0) {
                steer = {outward * u.x * T, outward * u.y * T};
            } else if (T != 0) {
                point g = {-gravity.x, -gravity.y};
                float urgency = 0.0f;
                const collidableData* nearest = nullptr;
                for (const collidableData& body : collidables) {
                    if (body.distance > 0 && body.distance < 1000 &&
                        (nearest == nullptr || body.distance < nearest->distance)) {
                        nearest = &body;
                    }
                }
                if (nearest != nullptr) {
                    urgency = (1000 - nearest->distance) / 1000;
                    steer = {-urgency * nearest->direction.x * T, -urgency * nearest->direction.y * T};
                }
                float c = std::cos(std::atan2(ySpd, -xSpd) - std::atan2(gravity.y, -gravity.x));
                if (c > 0) {
                    g.x -= xSpd * c * 0.0003f;
                    g.y -= ySpd * c * 0.0003f;
                }
                float p = std::pow(5 * magnitude(g) / T, 5.0f);
                point away = normalize(g);
                steer.x += away.x * p * T;
                steer.y += away.y * p * T;
                float s = magnitude(steer);
                if (!std::isfinite(s)) {
                    // A pull far beyond the ship's thrust: all of it goes into escaping.
                    steer = {away.x * T, away.y * T};
                } else if (s > T) {
                    steer.x = steer.x / s * T;
                    steer.y = steer.y / s * T;
                }
                if (1 - p - urgency > 0) {
                    steer.x += outward * (T - s) * u.x;
                    steer.y += outward * (T - s) * u.y;
                }
            }
            float drag = 1 - static_cast<float>(dt) * 0.0005f;
            xSpd = xSpd * drag + steer.x * static_cast<float>(dt);
            ySpd = ySpd * drag + steer.y * static_cast<float>(dt);
            if (steer.x != 0 || steer.y != 0) {
                calcTheta(steer);
            }
            if (!weapons.empty() && canFire) {
                aim = {true, position, {xSpd, ySpd}};
            }
            break;
        }
        default:
            break;
        }
    }

    xSpd += gravity.x;
    ySpd += gravity.y;
    position.x += xSpd * static_cast<float>(dt);
    position.y += ySpd * static_cast<float>(dt);

    // Only the outward speed is stopped at the edge, so a ship can fly back in.
    if (position.x > XBOUND) {
        position.x = XBOUND;
        if (xSpd > 0) {
            xSpd = 0;
        }
    }
    if (position.x < -XBOUND) {
        position.x = -XBOUND;
        if (xSpd < 0) {
            xSpd = 0;
        }
    }
    if (position.y > YBOUND) {
        position.y = YBOUND;
        if (ySpd > 0) {
            ySpd = 0;
        }
    }
    if (position.y < -YBOUND) {
        position.y = -YBOUND;
        if (ySpd < 0) {
            ySpd = 0;
        }
    }

    trail.update(position, dt);

    gravity = {0, 0};
    collidables.clear();
    return ShipFate::FLIES;
}

void Ship::leave(ShipFate fate, int now, WorldState* world, Player* player) const {
    if (fate == ShipFate::FALLS && world != nullptr) {
        standardExplosion(position, *world, now);
    } else if (fate == ShipFate::RAMS && player != nullptr) {
        player->takeDamage(hitpoints / 2);
    }
}

const Ship* Ship::gunneryTarget(const Universe& universe, const WorldState& world, const Player& player,
                                const ShipGrid* grid, uint32_t& best) const {
    return gunneryTargetFrom(position, universe, world, player, grid, best);
}

const Ship* Ship::gunneryTargetFrom(point from, const Universe& universe, const WorldState& world,
                                    const Player& player, const ShipGrid* grid, uint32_t& best) const {
    best = truncatedSquare(sqPointDistance(player.position, from));
    const Ship* target = nullptr;
    if (grid != nullptr && grid->covers(world.ships)) {
        // Walking the list, a ship replaces the target when its truncated squared
        // distance is below the best so far: the first ship in the list with the
        // smallest truncated distance wins. The grid finds that ship nearest first,
        // from its own copies of what the test reads: every ship's move is filed.
        NearestEnemy nearest(best);
        grid->visitNearest(
            from,
            [&](const Ship& other, uint32_t order) {
                if (grid->idOf(order) != ID) {
                    nearest.offer(other, order, sqPointDistance(grid->filedAt(order), from), universe, faction,
                                  grid->factionOf(order));
                }
            },
            [&] { return nearest.reach(); });
        best = nearest.best;
        return nearest.target;
    }
    for (const Ship& other : world.ships) {
        if (other.ID == ID) {
            continue;
        }
        float d = sqPointDistance(other.position, from);
        if (d < 4000000.0f && relation(universe, faction, other.faction) == -100 && d < static_cast<float>(best)) {
            target = &other;
            best = truncatedSquare(d);
        }
    }
    return target;
}

void Ship::fireGuns(const ShipAim& aim, ShipState target, uint32_t best, WorldState& world) {
    // Where the ship stood and how fast it went as it aimed.
    const point from = aim.from;
    const point own = aim.velocity;
    const point targetPosition = target.position;
    const point targetVelocity = target.velocity;
    float reach = static_cast<float>(static_cast<uint32_t>(std::sqrt(static_cast<double>(best))));

    for (size_t gun = 0; gun < weapons.size(); ++gun) {
        // New guns start cooled, so they are ready at once.
        while (gunCooling.size() <= gun) {
            const projectileData* type = weaponType(weapons[gunCooling.size()]);
            int32_t cooldown = type != nullptr ? type->cooldown : 0;
            gunCooling.push_back(static_cast<uint32_t>(cooldown > 0 ? cooldown : 0));
        }
        const projectileData* type = weaponType(weapons[gun]);
        if (type == nullptr) {
            continue;
        }
        if (static_cast<long long>(gunCooling[gun]) < type->cooldown ||
            !(type->speed * static_cast<float>(type->lifetime) > reach)) {
            continue;
        }
        // The shot inherits this ship's motion, so lead by the target's motion relative to it.
        point relative = {targetVelocity.x - own.x, targetVelocity.y - own.y};
        point lead = targetPosition;
        for (int l = 1; l <= 5; ++l) {
            float t = pointDistance(lead, from) / type->speed;
            float part = static_cast<float>(l) / 5.0f * t;
            lead = {targetPosition.x + relative.x * part, targetPosition.y + relative.y * part};
        }
        gunCooling[gun] = 0;
        projectileSpawn(static_cast<int>(weapons[gun]), own, from, lead, world,
                        static_cast<short>(faction));
    }
}

bool Ship::readySprite(drawbatch::ReadySquare& square) const {
    // An untextured square shows the current colour, which the pass may change.
    if (texture == 0 || !drawbatch::gatheringSquares()) {
        return false;
    }
    square = drawbatch::readySquare(position, size, theta * 57.32f, 1.0f);
    return true;
}

void Ship::draw() {
    // Inside the ship pass the sprite waits to be drawn with the others of its texture.
    drawbatch::ReadySquare square;
    if (readySprite(square)) {
        drawbatch::gatherReady(texture, &square, 1);
        return;
    }
    glPushMatrix();
    reportError();
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(theta * 57.32f, 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    reportError();
    float s = size;
    drawTexturedSquare(s);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}

bool Ship::takeDamage(float amount, short attackerFaction, Universe& universe) {
    hitpoints -= amount;
    if (personalRelations.empty()) {
        if (relation(universe, faction, attackerFaction) != -100 && faction >= 0 &&
            faction < static_cast<int32_t>(universe.factionRelations.size())) {
            personalRelations = universe.factionRelations[static_cast<size_t>(faction)];
            if (attackerFaction >= 0 && attackerFaction < static_cast<int>(personalRelations.size())) {
                int16_t& attitude = personalRelations[static_cast<size_t>(attackerFaction)];
                double lowered = std::trunc(static_cast<double>(attitude) - static_cast<double>(amount) / 10);
                if (!(lowered >= INT16_MIN)) {
                    lowered = INT16_MIN;
                } else if (lowered > INT16_MAX) {
                    lowered = INT16_MAX;
                }
                attitude = static_cast<int16_t>(lowered);
            }
        }
    } else if (attackerFaction >= 0 && attackerFaction < static_cast<int>(personalRelations.size()) &&
               personalRelations[static_cast<size_t>(attackerFaction)] != -100) {
        personalRelations[static_cast<size_t>(attackerFaction)] = -100;
    }
    return hitpoints > 0;
}

bool Ship::takeDamage(float amount) {
    hitpoints -= amount;
    return hitpoints > 0;
}

void Ship::addGrav(point g) {
    gravity.x += g.x;
    gravity.y += g.y;
}

void Ship::addGravNonCollidable(point g) {
    xSpd += g.x;
    ySpd += g.y;
}

void Ship::registerCollidable(float distance, point direction) { collidables.push_back({distance, direction}); }

int Ship::getID() const { return ID; }

int Ship::getFaction() const { return faction; }

point Ship::getVelocity() const { return {xSpd, ySpd}; }

float Ship::getSize() const { return size; }

void Ship::calcTheta() { theta = std::atan2(ySpd, xSpd) - 1.57f; }

void Ship::calcTheta(point v) { theta = std::atan2(v.y, v.x) - 1.57f; }

void Ship::print() const {
    std::cout << position.x << " " << position.y << " " << hitpoints << " " << thrust << " " << size << " "
              << texture << " " << ID << std::endl;
}

namespace {

// Ships a worker takes at a time in the ship pass.
const size_t SHIPGRAIN = 32;

// What the ship pass found for one ship, by its order in the list.
struct ShipStep {
    ShipFate fate;
    ShipAim aim;
    ShipState began;   // before it flew
    ShipState target;  // what it fires at
    uint32_t best;     // the target's truncated squared distance from where it aimed
    bool ribbonMade;   // its trail's ribbon, made on the workers: where it lies in its chunk's
    uint32_t ribbonAt;
    uint32_t ribbonCount;
    bool spriteReady;  // its sprite, made ready on the workers
    drawbatch::ReadySquare sprite;
};

} // namespace

void flyShips(Universe& universe, WorldState& world, Player& player, int dt, int now, ShipGrid& grid) {
    // Kept from pass to pass, so that a frame allocates nothing once they have grown.
    static std::vector<ShipList::iterator> order;
    static std::vector<ShipStep> steps;
    static std::vector<std::vector<drawbatch::RibbonVertex>> ribbons;  // by chunk of ships
    listInOrder(world.ships, order);
    steps.resize(order.size());
    if (ribbons.size() < (order.size() + SHIPGRAIN - 1) / SHIPGRAIN) {
        ribbons.resize((order.size() + SHIPGRAIN - 1) / SHIPGRAIN);
    }
    WorldState* playerWorld = worldOf(universe, player);
    const bool canFire = playerWorld != nullptr;
    // Where the pass gathers ribbons, the trails' ribbons are made here too, ready to be gathered in order.
    const bool gathering = drawbatch::gatheringRibbons();
    const bool upright = drawbatch::viewUpright();
    // A ship's flight depends on nothing another's changes.
    workers::forChunks(order.size(), SHIPGRAIN, [&](size_t first, size_t last) {
        std::vector<drawbatch::RibbonVertex>& made = ribbons[first / SHIPGRAIN];
        made.clear();
        for (size_t i = first; i < last; ++i) {
            if (i + WALKAHEAD < last) {
                __builtin_prefetch(&*order[i + WALKAHEAD]);
            }
            Ship& ship = *order[i];
            ShipStep& step = steps[i];
            step.began = {ship.position, ship.getVelocity()};
            step.fate = ship.fly(dt, &player, canFire, step.aim);
            step.ribbonMade = false;
            if (gathering && step.fate == ShipFate::FLIES) {
                step.ribbonAt = static_cast<uint32_t>(made.size());
                step.ribbonMade = ship.trail.buildRibbon(ship.position, upright, made);
                step.ribbonCount = static_cast<uint32_t>(made.size() - step.ribbonAt);
            }
            step.spriteReady = step.fate == ShipFate::FLIES && ship.readySprite(step.sprite);
        }
    });

    // A ship aiming in list order sees those before it where they flew to, if
    // they still fly, and those after it where they began: the grid filed at
    // the start holds the latter, one filed now the former.
    bool anyFires = false;
    for (const ShipStep& step : steps) {
        anyFires = anyFires || step.aim.fires;
    }
    if (anyFires) {
        ShipGrid flown(world.ships, 100.0f);
        workers::forChunks(order.size(), SHIPGRAIN, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) {
                ShipStep& step = steps[i];
                if (!step.aim.fires) {
                    continue;
                }
                const Ship& ship = *order[i];
                const uint32_t me = static_cast<uint32_t>(i);
                const point from = step.aim.from;
                NearestEnemy nearest(truncatedSquare(sqPointDistance(player.position, from)));
                bool targetFlown = false;
                // As gunneryTarget through a grid, over the ships after this one as they began and those before it as they flew.
                auto search = [&](const ShipGrid& filed, bool flownSide) {
                    filed.visitNearest(
                        from,
                        [&](const Ship& other, uint32_t o) {
                            if (flownSide ? (o >= me || steps[o].fate != ShipFate::FLIES) : o <= me) {
                                return;
                            }
                            if (filed.idOf(o) != ship.ID &&
                                nearest.offer(other, o, sqPointDistance(filed.filedAt(o), from), universe,
                                              ship.faction, filed.factionOf(o))) {
                                targetFlown = flownSide;
                            }
                        },
                        [&] { return nearest.reach(); });
                };
                search(grid, false);
                search(flown, true);
                step.best = nearest.best;
                if (nearest.target == nullptr) {
                    step.target = {player.position, player.getVelocity()};
                } else if (targetFlown) {
                    step.target = {nearest.target->position, nearest.target->getVelocity()};
                } else {
                    step.target = steps[nearest.order].began;
                }
            }
        });
    }

    // What each ship does to the others, and its drawing, in list order.
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        Ship& ship = *order[i];
        const ShipStep& step = steps[i];
        if (step.fate != ShipFate::FLIES) {
            ship.leave(step.fate, now, playerWorld, &player);
            world.ships.erase(order[i]);
            continue;
        }
        if (step.aim.fires) {
            ship.fireGuns(step.aim, step.target, step.best, *playerWorld);
        }
        if (step.ribbonMade) {
            ship.trail.gatherRibbon(ribbons[i / SHIPGRAIN].data() + step.ribbonAt, step.ribbonCount);
        } else if (!gathering) {
            ship.trail.draw(ship.position);
        }
        if (step.spriteReady) {
            drawbatch::gatherReady(ship.texture, &step.sprite, 1);
        } else {
            ship.draw();
        }
        order[kept++] = order[i];
    }
    // The ships left, in order, for the next walk of the list to check.
    order.resize(kept);
    keepOrder(world.ships, order);
}
