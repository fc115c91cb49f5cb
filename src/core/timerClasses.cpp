// The explosion and shockwave events: their pictures and the shockwave's damage.
#include "timerClasses.h"

#include "drawBatch.h"
#include "ship.h"
#include "shipGrid.h"
#include "timer.h"
#include "worldState.h"

#include <GL/glew.h>

TimerBase::TimerBase(int32_t startTime_, int32_t endTime_) : startTime(startTime_), endTime(endTime_) {}

TimerBase::~TimerBase() = default;

void TimerBase::run(int now, WorldState& world, const ShipGrid*) { execute(now, world); }

size_t TimerBase::readySquares(int, drawbatch::ReadySquare*, uint32_t&) const { return 0; }

void TimerBase::findShips(int, WorldState&, const ShipGrid*, std::vector<Ship*>&) const {}

size_t TimerBase::readyOwnSquares(int, drawbatch::ReadySquare*, uint32_t&) const { return 0; }

void TimerBase::runOn(int now, WorldState& world, const ShipGrid* ships, Ship* const*, size_t,
                      const drawbatch::ReadySquare*, size_t)
{
    run(now, world, ships);
}

TExplosion::TExplosion(int32_t startTime_, int32_t endTime_, int32_t birthTime_, int32_t duration_, point position_,
                       float size_)
    : TimerBase(startTime_, endTime_), birthTime(birthTime_), duration(duration_), position(position_), size(size_)
{
}

void TExplosion::shape(int now, float& s, float& forward, float& back) const
{
    // Full size at birth, shrinking linearly to nothing at the end. The age is
    // widened: no clock or data file can overflow the products below.
    const int64_t age = clockSince(now, birthTime);
    s = duration > 0 ? static_cast<float>(duration - age) / static_cast<float>(duration) * size : 0.0f;
    // One turn a second one way, half a turn a second the other way.
    forward = static_cast<float>((age * 360) / 1000);
    back = static_cast<float>((-age * 360) / 2000);
}

size_t TExplosion::readySquares(int now, drawbatch::ReadySquare* squares, uint32_t& texture) const
{
    texture = textureAt(textures, TEXEXPLOSION);
    if (texture == 0 || !drawbatch::gatheringSquares())
        return 0;
    float s = 0, forward = 0, back = 0;
    shape(now, s, forward, back);
    squares[0] = drawbatch::readySquare(position, s, forward, 1.0f);
    squares[1] = drawbatch::readySquare(position, s, back, 1.0f);
    return 2;
}

void TExplosion::execute(int now, WorldState&)
{
    float s = 0, forward = 0, back = 0;
    shape(now, s, forward, back);
    const uint32_t texture = textureAt(textures, TEXEXPLOSION);
    // Inside the timed-event pass both copies wait to be drawn with the others of their texture.
    if (drawbatch::gatherSquare(texture, position, s, forward, 1.0f)) {
        drawbatch::gatherSquare(texture, position, s, back, 1.0f);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glTranslatef(position.x, position.y, 0.0f);
    glPushMatrix();
    glRotatef(forward, 0.0f, 0.0f, 1.0f);
    drawTexturedSquare(s);
    glPopMatrix();
    glRotatef(back, 0.0f, 0.0f, 1.0f);
    drawTexturedSquare(s);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
}

TShockwave::TShockwave(int32_t startTime_, int32_t endTime_, int32_t radius_, int32_t birthTime_, int32_t duration_,
                       point position_)
    : TimerBase(startTime_, endTime_), radius(radius_), birthTime(birthTime_), duration(duration_),
      position(position_), angle(gameRand() % 360), lastDamageTime(birthTime_)
{
}

void TShockwave::execute(int now, WorldState& world) { run(now, world, nullptr); }

void TShockwave::run(int now, WorldState& world, const ShipGrid* ships)
{
    static std::vector<Ship*> found;
    found.clear();
    findShips(now, world, ships, found);
    runOn(now, world, ships, found.data(), found.size(), nullptr, 0);
}

float TShockwave::ringRadius(int now) const
{
    // Grows by 0.156 units a millisecond for the nominal 200 and 2000 ms.
    return duration > 0 ? static_cast<float>(clockSince(now, birthTime) * radius) / static_cast<float>(duration) * 1.56f
                        : 0.0f;
}

void TShockwave::findShips(int now, WorldState& world, const ShipGrid* ships, std::vector<Ship*>& found) const
{
    float reach = static_cast<float>(pixelToGame(ringRadius(now)));
    // Each ship takes the ring's damage at most once, so the order they are found in does not matter.
    if (ships != nullptr && ships->covers(world.ships)) {
        // Events move no ship, so the grid's copies of the positions serve.
        ships->visitBox(position, position, reach, [&](Ship& ship, uint32_t order) {
            if (reach > pointDistance(position, ships->filedAt(order)))
                found.push_back(&ship);
        });
        return;
    }
    for (Ship& ship : world.ships) {
        if (reach > pointDistance(position, ship.position))
            found.push_back(&ship);
    }
}

size_t TShockwave::readyOwnSquares(int now, drawbatch::ReadySquare* squares, uint32_t& texture) const
{
    texture = textureAt(textures, TEXBLAST);
    if (texture == 0 || !drawbatch::gatheringSquares())
        return 0;
    squares[0] = drawbatch::readySquare(position, ringRadius(now), static_cast<float>(angle), 1.0f);
    return 1;
}

void TShockwave::runOn(int now, WorldState&, const ShipGrid*, Ship* const* found, size_t count,
                       const drawbatch::ReadySquare* squares, size_t squareCount)
{
    // The ships' memory, last written elsewhere, asked for at once rather than
    // waited for one ship after another.
    for (size_t i = 0; i < count; ++i)
        __builtin_prefetch(&found[i]->hitpoints, 1);
    float r = ringRadius(now);

    // The colour stays current after the ring, gathered or not.
    glColor4f(1.0f, 0.0f, 0.0f, 0.3f);
    const uint32_t texture = textureAt(textures, TEXBLAST);
    // Made ready by readyOwnSquares as gatherSquare would make it.
    if (squareCount > 0) {
        drawbatch::gatherReady(texture, squares, squareCount);
    } else if (!drawbatch::gatherSquare(texture, position, r, static_cast<float>(angle), 1.0f)) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glPushMatrix();
        glTranslatef(position.x, position.y, 0.0f);
        glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
        drawTexturedSquare(r);
        glPopMatrix();
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    const int64_t elapsed = clockSince(now, lastDamageTime);
    lastDamageTime = now;

    // The ring deals the damage of the shockwave projectile type; a table
    // without that type gives a harmless ring.
    float damage = WEAPONDATA.size() > 2 ? WEAPONDATA[2].damage : 0.0f;
    float amount = damage * static_cast<float>(elapsed);
    for (size_t i = 0; i < count; ++i)
        found[i]->takeDamage(amount);
}
