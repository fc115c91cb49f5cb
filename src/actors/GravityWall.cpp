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
    // A distance that is not a number is out of reach too.
    if (!(d2 <= 2500000000.0f))
        return false;
    point direction = normalize(point{well.position.x - at.x, well.position.y - at.y});
    pull = point{direction.x * well.strength / d2, direction.y * well.strength / d2};
    return true;
}

void wellVertices(const std::vector<wellData>& wells, size_t first)
{
    for (size_t i = first; i < wells.size(); ++i)
        glVertex2f(wells[i].position.x, wells[i].position.y);
}

// What makes a wall read as one beneath its thin strip: a wide translucent
// band along the wells and a soft dot at each. Sizes are in pixels, so a wall
// reads at every zoom; the layers blend over what lies beneath and never
// outshine the strip. Every state it changes is put back.
void drawGlow(const std::vector<wellData>& wells, size_t first, float red, float green, float blue)
{
    if (first >= wells.size())
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POINT_SMOOTH);
    struct Layer {
        GLenum mode;
        float width;
        float alpha;
    };
    const Layer layers[] = {
        {GL_LINE_STRIP, 9.0f, 0.25f}, {GL_LINE_STRIP, 5.0f, 0.4f},  // the band
        {GL_POINTS, 12.0f, 0.25f},    {GL_POINTS, 6.0f, 0.55f},     // the dots
    };
    for (const Layer& layer : layers) {
        glLineWidth(layer.width);
        glPointSize(layer.width);
        glColor4f(red, green, blue, layer.alpha);
        glBegin(layer.mode);
        wellVertices(wells, first);
        glEnd();
    }
    glPopAttrib();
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
    const size_t first = static_cast<size_t>(activeIndex);
    // Red attracts; blue repels or does nothing.
    const float red = part.mass > 0.0f ? 1.0f : 0.1f;
    const float blue = part.mass > 0.0f ? 0.1f : 1.0f;
    drawGlow(wells, first, red, 0.1f, blue);
    glColor3f(red, 0.1f, blue);
    glBegin(GL_LINE_STRIP);
    wellVertices(wells, first);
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
