// Shots in flight, volleys, shot events, and the player's trigger.
#include "projectile.h"

#include <cmath>
#include <utility>

Projectile::Projectile(point pos, float angle, WorldState&, int type, float baseXSpd, float baseYSpd,
                       short shooterFaction, std::vector<short> relations)
    : position(pos), shotType(type), theta(angle), lifetimeRemaining(0), xSpd(baseXSpd), ySpd(baseYSpd),
      targetedShipID(0), personalRelations(relations.begin(), relations.end()), faction(shooterFaction) {}

void Projectile::calcTheta() { theta = std::atan2(ySpd, -xSpd) - 1.57f; }

void Projectile::addVelocity(point v) {
    xSpd += v.x;
    ySpd += v.y;
}

bool Projectile::affectedByGrav() const { return true; }

bool Projectile::update(int, WorldState&, Universe&, int) { return false; }

bool Projectile::handleCollision(point, WorldState&, Universe&, int) { return false; }

void Projectile::draw() const {}

void projectileSpawn(int, point, point, float, WorldState&, short) {}

void projectileSpawn(int, point, point, point, WorldState&, short) {}

bool projectileEvent(WorldState&, point, int, int) { return false; }
