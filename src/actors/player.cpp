// The player's ship: flight, landing and take-off, the gravity tool, the
// exhaust smoke and the engine flame.
#include "player.h"

#include "GravityWall.h"
#include "emitterList.h"
#include "recorderInput.h"
#include "worldState.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <iostream>

namespace {

// How long a fresh landing blocks take-off, in milliseconds.
const int32_t LANDINGTIMEOUT = 300;

// Room reserved in a new wall for this many wells.
const int WALLCAPACITY = 100;

} // namespace

// The initialisers run in the order the class declares its fields, so tool must stay declared
// ahead of gravCharge, which reads tool.charge after tool_ has been moved from. gunCooling starts
// empty, and shoot fills it slot by slot. A missing shader or uniform is printed and the ship is
// still built.
Player::Player(point start, float thrust_, float revThrust_, float turnSpeed_, float hitpoints_,
               float radius_, emitterList& emitters, std::vector<uint32_t> armament_, gravTool tool_,
               std::string engineName_, std::string hullName_)
    : position(start),
      canWarp(true),
      isClear(true),
      engineName(std::move(engineName_)),
      hullName(std::move(hullName_)),
      leftDelay(0),
      rightDelay(0),
      tool(std::move(tool_)),
      activeGravNum(0),
      gravCharge(tool.charge),
      armament(std::move(armament_)),
      activeWeaponIndex(0),
      landed(false),
      landedTimeout(0),
      xSpd(0.0f),
      ySpd(0.0f),
      thrust(thrust_),
      revThrust(revThrust_),
      turnSpeed(turnSpeed_),
      theta(0.0f),
      hitpoints(hitpoints_),
      radius(radius_),
      launchCharge(0),
      thrusting(0.0f),
      activeWorld(0),
      smokeTrail(70, start, 15, 10.0f, 0.0f, 1.0f, 1.0f, 50.0f, 23.0f, 0.0006f,
                 textureAt(textures, TEXCLOUD), textureAt(textures, TEXSMOKECOLORS), emitters),
      planetId(-1),
      keysOn(true),
      flameEmitter(0),
      thrustUniform(-1),
      timeUniform(-1)
{
    int program = 0;
    if (!emitters.getEmitter("flameExhaust", program)) {
        std::cout << "Error, can't access flame shader" << std::endl;
    } else {
        flameEmitter = program;
        // A uniform that is not found keeps location -1, which glUniform1f silently ignores, so
        // drawTrail needs no test of its own.
        int location = -1;
        if (emitters.getUniform(flameEmitter, "thrust", location))
            thrustUniform = location;
        else
            std::cout << "Error, can't access thrust uniform in flame emitter shader" << std::endl;
        location = -1;
        if (emitters.getUniform(flameEmitter, "time", location))
            timeUniform = location;
        else
            std::cout << "Error, can't access time uniform in flame emitter shader" << std::endl;
    }
    reportSoundError();
}

void Player::update(int dt, point aim, uint8_t buttons, WorldState& world)
{
    // A jump needs one whole frame clear of every wormhole before the next.
    if (isClear)
        canWarp = true;
    // Set afresh each frame: canWarp comes back above only if nothing has cleared this flag since
    // the previous update.
    isClear = true;

    // These count milliseconds since a slot last fired, not time left: shoot compares them with
    // the weapon's cooldown and sets them back to 0.
    for (uint32_t& cooling : gunCooling)
        cooling += dt;

    if (keysOn) {
        const Uint8* keys = frameInput().keyState();
        if (keys[SDLK_d])
            turnCW(dt);
        if (keys[SDLK_a])
            turnCCW(dt);
        // W wins when both W and S are held. The value left in thrusting picks the exhaust figures
        // below and is handed to the flame shader in drawTrail.
        if (keys[SDLK_w]) {
            thrusting = 1.0f;
            forwardThrust(dt);
        } else if (keys[SDLK_s]) {
            thrusting = 0.0f;
            reverseThrust(dt);
        } else {
            thrusting = 0.0f;
        }
    }

    bool left = (buttons & 1) != 0;
    bool right = (buttons & 4) != 0;
    if (left && right) {
        // Both halves at once cancel out: no well and no recharge.
    } else if (left) {
        layWell(dt, aim, tool.left, leftDelay, "ML", world);
    } else if (right) {
        layWell(dt, aim, tool.right, rightDelay, "MR", world);
    } else {
        leftDelay = addClamped(leftDelay, dt);
        rightDelay = addClamped(rightDelay, dt);
        // The recharge also pays back a charge that layWell has driven below zero, and stops at
        // the tool's full charge.
        gravCharge += tool.rechargeSpeed * dt;
        if (gravCharge > tool.charge)
            gravCharge = tool.charge;
    }

    // This has to run before the landed return, or a landed ship could never take off again. The
    // count may end below zero, so it is tested with > 0: from 300 with dt 16, the 19th update
    // leaves -4 and the 20th can take off, because keys are read earlier in the frame.
    if (landedTimeout > 0)
        landedTimeout -= dt;

    if (landed) {
        // The planet carries the ship; only the smoke ring keeps ageing.
        smokeTrail.update(position, dt, point{xSpd, ySpd}, 0);
        return;
    }

    position.x += xSpd * dt;
    position.y += ySpd * dt;

    // Only the speed component that crosses the edge is zeroed, so the ship slides along the
    // boundary instead of sticking to it.
    if (position.x > XBOUND) {
        position.x = XBOUND;
        xSpd = 0.0f;
    } else if (position.x < -XBOUND) {
        position.x = -XBOUND;
        xSpd = 0.0f;
    }
    if (position.y > YBOUND) {
        position.y = YBOUND;
        ySpd = 0.0f;
    } else if (position.y < -YBOUND) {
        position.y = -YBOUND;
        ySpd = 0.0f;
    }

    // A quarter turn is added so that sin(a) is about cos(theta) and cos(a) about -sin(theta),
    // which puts the exhaust behind the ship. With theta 0 and the engine burning, the smoke
    // starts 60 units towards -x and leaves that way at thrust x 390 on top of the ship's own
    // velocity.
    float a = theta + 1.57f;
    bool burning = thrusting == 1.0f;
    float offset = burning ? 60.0f : 50.0f;
    float factor = burning ? 300.0f * 1.3f : 300.0f;
    point exhaust{position.x - std::sin(a) * offset, position.y + std::cos(a) * offset};
    point exhaustVelocity{xSpd - std::sin(a) * thrust * factor, ySpd + std::cos(a) * thrust * factor};
    smokeTrail.update(exhaust, dt, exhaustVelocity, burning ? 20u : 10u);

    // The upper threshold sits a little above a full turn on purpose.
    if (theta < 0.0f)
        theta += 6.28318f;
    else if (theta > 6.29318f)
        theta -= 6.28318f;
}

// Holding a button extends the wall whose ID is activeGravNum, or starts it if there is none.
// buttonUp changes that number, so the next press finds no match and begins a new wall.
void Player::layWell(int dt, point aim, const gravToolPart& part, int32_t& delay, const char* label,
                     WorldState& world)
{
    // The charge is tested against the cost of one millisecond, so one frame
    // may overdraw it; it then comes back only by recharging.
    if (gravCharge < part.cost)
        return;
    // Charge is paid for the whole frame, including frames that only wait for the spacing and lay
    // no well.
    gravCharge -= part.cost * dt;

    for (GravityWall& wall : world.gravityWalls) {
        if (wall.getID() == activeGravNum) {
            // The frame that lays a well adds no time. With spacing 100 and dt 16, seven frames
            // bring delay to 112 and the eighth lays the next well.
            if (delay >= part.spacing) {
                delay = 0;
                wall.addWell(aim);
            } else {
                delay = addClamped(delay, dt);
            }
            return;
        }
    }

    delay = 0;
    std::cout << label << part.mass << std::endl;
    world.gravityWalls.push_back(GravityWall(activeGravNum, aim, part, WALLCAPACITY));
}

void Player::draw()
{
    glPushMatrix();
    reportError();
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(getAngle(), 0.0f, 0.0f, -1.0f);
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXPLAYER));
    reportError();
    drawTexturedSquare(radius);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}

void Player::drawTrail(int now, Universe& /*universe*/)
{
    smokeTrail.draw(position);

    // The program must be in use before the uniforms are set, since glUniform1f writes to the
    // current program.
    glUseProgram(flameEmitter);
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXFLAME));
    // Without a flame program there is nothing to hand the figures to.
    if (flameEmitter != 0) {
        glUniform1f(timeUniform, now / 1000.0f);
        glUniform1f(thrustUniform, thrusting);
    }

    glPushMatrix();
    glTranslatef(position.x, position.y, 0.0f);
    // The extra half turn points the local up axis astern, so the shift of 20 that follows moves
    // the flame behind the hull whatever the heading.
    glRotatef(getAngle() + 180.0f, 0.0f, 0.0f, -1.0f);
    glTranslatef(0.0f, 20.0f, 0.0f);
    // Stacked unit squares: the flame shader shapes them from their depth.
    drawStackedSquares();
    glPopMatrix();
    reportError();
    glUseProgram(0);
}

// A saved game may hold any number here: past the largest it wraps as an
// int32 does, rather than overflowing.
void Player::buttonUp() { activeGravNum = static_cast<int32_t>(static_cast<uint32_t>(activeGravNum) + 1u); }

void Player::setWeapon(unsigned i)
{
    if (i < armament.size())
        activeWeaponIndex = i;
}

void Player::turnCW(int dt)
{
    if (!landed)
        theta -= turnSpeed * dt;
}

void Player::turnCCW(int dt)
{
    if (!landed)
        theta += turnSpeed * dt;
}

void Player::forwardThrust(int dt)
{
    if (landedTimeout > 0)
        return;
    if (landed) {
        landed = false;
        smokeTrail.setVisibility(true);
        planetId = -1;
        // The charge stored by reverseThrust is spent as extra burn time in one step: 1000 ms
        // charged and dt 16 give 1016 ms of thrust at once.
        dt += launchCharge;
        launchCharge = 0;
    }
    xSpd += std::cos(theta) * thrust * dt;
    ySpd += std::sin(theta) * thrust * dt;
}

void Player::reverseThrust(int dt)
{
    if (landed) {
        launchCharge += dt;
        return;
    }
    xSpd -= std::cos(theta) * revThrust * dt;
    ySpd -= std::sin(theta) * revThrust * dt;
}

point Player::getVelocity() const { return point{xSpd, ySpd}; }

void Player::setVelocity(point v)
{
    xSpd = v.x;
    ySpd = v.y;
}

void Player::addVelocity(point v)
{
    xSpd += v.x;
    ySpd += v.y;
}

void Player::setAngle(float radians) { theta = radians; }

// theta runs counter-clockwise from +x, while the sprite points up and is turned clockwise: theta
// 0 gives 90 degrees, facing right, and theta 1.5708 gives about 0, facing up.
float Player::getAngle() const { return 90.0f - theta * 57.2958f; }

float Player::getRadius() const { return radius; }

float Player::getSize() const { return radius; }

void Player::takeDamage(float amount) { hitpoints -= amount; }

float Player::getHealth() const { return hitpoints; }

// Each call restarts the take-off block, so repeating it every frame on the ground would keep the
// ship from leaving. The velocity is left as it was.
void Player::setLanded(int id)
{
    planetId = id;
    landed = true;
    smokeTrail.setVisibility(false);
    landedTimeout = LANDINGTIMEOUT;
}

bool Player::isLanded() const { return landed; }

int Player::getWorld() const { return activeWorld; }

void Player::warpWorld(int index)
{
    // No smoke streak across the jump.
    smokeTrail.clear(position);
    activeWorld = index;
}

bool* Player::getInputPointer() { return &keysOn; }

int32_t* Player::getPlanetIdPointer() { return &planetId; }

int32_t* Player::getWorldPointer() { return &activeWorld; }

// Writing through this pointer skips setLanded and forwardThrust, so the smoke's visibility,
// planetId and the take-off block do not follow the change.
bool* Player::getLandedPointer() { return &landed; }
