// Gravity walls: laying wells, ageing them, their pull on ships and shots,
// their drawing, and the per-frame pass over the player's world's walls.
#include "GravityWall.h"

#include "player.h"
#include "projectile.h"
#include "ship.h"

#include <GL/glew.h>

#include <iostream>

namespace {

// The pull of one well on an object at at: none past 50000 units (false), and
// never stronger than at 50 units.
bool wellPull(const wellData& well, point at, point& pull)
{
    float d2 = sqPointDistance(well.position, at);
    if (d2 < 2500.0f)
        d2 = 2500.0f;
    if (d2 > 2500000000.0f)
        return false;
    point direction = normalize(point{well.position.x - at.x, well.position.y - at.y});
    pull = point{direction.x * well.strength / d2, direction.y * well.strength / d2};
    return true;
}

} // namespace

GravityWall::GravityWall(int id, point first, gravToolPart part_, int capacityHint)
    : activeIndex(0), part(part_), ID(id)
{
    if (capacityHint > 0)
        wells.reserve(static_cast<size_t>(capacityHint));
    std::cout << "Wall created" << std::endl;
    addWell(first);
    std::cout << part.mass << std::endl;
}

void GravityWall::addWell(point p) { wells.push_back(wellData{p, part.lifetime, part.mass}); }

int GravityWall::getID() const { return ID; }

bool GravityWall::update(int dt, Universe& universe)
{
    const int32_t count = static_cast<int32_t>(wells.size());
    while (activeIndex < count && wells[activeIndex].timeLeft <= 0)
        ++activeIndex;
    // A well that runs out now still pulls in this frame.
    for (int32_t i = activeIndex; i < count; ++i)
        wells[i].timeLeft = addClamped(wells[i].timeLeft, -dt);

    int world = universe.player ? universe.player->getWorld() : -1;
    if (world >= 0 && world < static_cast<int>(universe.worlds.size())) {
        WorldState& state = universe.worlds[world];
        // The pull acts at once, whatever the frame time. A far well cuts off
        // the rest of the wall for that object.
        point pull;
        for (Ship& ship : state.ships) {
            for (int32_t i = activeIndex; i < count; ++i) {
                if (!wellPull(wells[i], ship.position, pull))
                    break;
                ship.addGravNonCollidable(pull);
            }
        }
        for (Projectile& projectile : state.projectiles) {
            for (int32_t i = activeIndex; i < count; ++i) {
                if (!wellPull(wells[i], projectile.position, pull))
                    break;
                projectile.addVelocity(pull);
            }
        }
    }

    if (activeIndex == count) {
        std::cout << "line removed" << std::endl;
        return false;
    }
    return true;
}

void GravityWall::draw() const
{
    glBindTexture(GL_TEXTURE_2D, 0);
    if (part.mass > 0.0f)
        glColor3f(1.0f, 0.1f, 0.1f);
    else
        glColor3f(0.1f, 0.1f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (size_t i = static_cast<size_t>(activeIndex); i < wells.size(); ++i)
        glVertex2f(wells[i].position.x, wells[i].position.y);
    glEnd();
}

int GravityWall::getActiveIndex() const { return activeIndex; }

const std::vector<wellData>& GravityWall::getWells() const { return wells; }

// The walls pass lives with the walls; the universe only owns the lists.
void Universe::updateGravityWalls(int dt)
{
    if (!player)
        return;
    int world = player->getWorld();
    if (world < 0 || world >= static_cast<int>(worlds.size()))
        return;
    std::list<GravityWall>& walls = worlds[world].gravityWalls;
    for (auto it = walls.begin(); it != walls.end();) {
        if (!it->update(dt, *this)) {
            it = walls.erase(it);
            continue;
        }
        it->draw();
        ++it;
    }
}
