// Stars: running their planets, their own gravity and swallowing, the
// explosions around a player inside them, and the star's picture.
#include "star.h"

#include "player.h"
#include "timer.h"
#include "worldState.h"

#include <GL/glew.h>

Star::Star(point position_, float radius_, float density_, int texture_, std::string name_)
    : position(position_), radius(radius_), density(density_), texture(texture_), name(name_),
      mass(static_cast<float>(4.1866666666666665 * static_cast<double>(radius_) * radius_ * radius_))
{
}

void Star::addPlanet(Planet planet) { planets.push_back(planet); }

void Star::update(WorldState& world, Player* player, int dt) { updateSystems(this, 1, world, player, dt); }

void Star::updateAll(std::vector<Star>& stars, WorldState& world, Player* player, int dt)
{
    updateSystems(stars.data(), stars.size(), world, player, dt);
}

void Star::updateSystems(Star* stars, size_t count, WorldState& world, Player* player, int dt)
{
    // A world without stars has nothing that pulls.
    if (count == 0)
        return;
    // The planets move first: where a planet goes depends on nothing the pull
    // changes. Then the projectiles and ships meet every body of every system
    // in one walk, each the planets of a system in turn and then its star, and
    // each planet meets the player and is drawn once its own explosions are
    // started, as if each planet had been updated whole before the next. A
    // system's work after the walk touches neither list, so the systems after
    // it find them as they would after its own walk.
    struct System {
        size_t first;  // its first body among all
        size_t moved;  // its planets that moved: every one, or none (a still frame)
    };
    std::vector<System> systems(count);
    std::vector<Body> bodies;
    for (size_t s = 0; s < count; ++s) {
        Star& star = stars[s];
        systems[s].first = bodies.size();
        for (Planet& planet : star.planets) {
            if (planet.advance(dt, star.position))
                bodies.push_back(planet.body());
        }
        systems[s].moved = bodies.size() - systems[s].first;
        bodies.push_back(Body{star.position, star.radius, star.density, star.mass});
    }
    size_t s = 0;
    pullAndSwallowAll(world, bodies, dt, [&](size_t k) {
        Star& star = stars[s];
        const System& system = systems[s];
        if (k == system.first) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // A still frame moves no planet: each is only drawn, before the star's work.
            if (system.moved == 0) {
                for (const Planet& planet : star.planets)
                    planet.draw();
            }
        }
        if (k < system.first + system.moved) {
            Planet& planet = star.planets[k - system.first];
            planet.meetPlayer(world, player, dt);
            planet.draw();
            return;
        }
        star.finish(world, player, dt);
        ++s;
    });
}

void Star::finish(WorldState& world, Player* player, int dt)
{
    if (player) {
        // The star never hurts the player: it only sets off explosions around it.
        float d = pointDistance(position, player->position);
        if (d <= radius)
            standardExplosion(player->position, world);
        if (d < gravityReach(radius, density) && !player->isLanded())
            player->addVelocity(gravityPull(position, player->position, d, radius, density, mass, dt));
    }

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw();
}

void Star::skipTime(long t)
{
    for (Planet& planet : planets)
        planet.skipTime(t, position);
}

void Star::draw() const
{
    glPushMatrix();
    glTranslatef(position.x, position.y, 0.0f);
    glBindTexture(GL_TEXTURE_2D, picture ? picture : textureAt(textures, texture));
    drawTexturedSquare(radius);
    reportError();
    glPopMatrix();
}

float Star::getRadius() const { return radius; }

void Star::setPicture(uint32_t picture_) { picture = picture_; }

uint32_t Star::getPicture() const { return picture; }

point Star::getPosition() const { return position; }

const std::string& Star::getName() const { return name; }

const std::vector<Planet>& Star::getPlanets() const { return planets; }

std::vector<Planet>& Star::getPlanets() { return planets; }
