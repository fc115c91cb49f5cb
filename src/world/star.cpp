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

void Star::update(WorldState& world, Player* player, int dt)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The planets move first: where a planet goes depends on nothing the pull
    // changes. Then the projectiles and ships meet every body in one walk, each
    // the planets in turn and then the star, and each planet meets the player
    // and is drawn once its own explosions are started, as if each planet had
    // been updated whole before the next.
    std::vector<Body> bodies;
    bodies.reserve(planets.size() + 1);
    for (Planet& planet : planets) {
        if (planet.advance(dt, position))
            bodies.push_back(planet.body());
    }
    // Every planet moves, or none does (a still frame).
    const size_t moved = bodies.size();
    // A still frame moves no planet: each is only drawn, before the star's work.
    if (moved == 0) {
        for (const Planet& planet : planets)
            planet.draw();
    }
    bodies.push_back(Body{position, radius, density, mass});
    pullAndSwallowAll(world, bodies, dt, [&](size_t k) {
        if (k < moved) {
            planets[k].meetPlayer(world, player, dt);
            planets[k].draw();
        }
    });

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
