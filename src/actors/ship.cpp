// Computer-controlled ships.
#include "ship.h"

#include <cmath>
#include <iostream>
#include <utility>

Ship::Ship(point pos, std::string shipTypeName, unsigned shipFaction, Universe&)
    : position(pos), ID(0), theta(0), aiType(4), xSpd(0), ySpd(0), thrust(20), hitpoints(100), trail(),
      gravity{0, 0}, faction(static_cast<int32_t>(shipFaction)), texture(0), size(40),
      shiptype(std::move(shipTypeName)) {}

bool Ship::update(int, int, Universe&, Player*) { return true; }

void Ship::draw() {}

bool Ship::takeDamage(float amount, short, Universe&) { return takeDamage(amount); }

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
