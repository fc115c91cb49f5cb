// The ship the user flies: flight keys, landing and take-off, the gravity
// tool, the exhaust smoke and the engine flame.
#pragma once

#include "basics.h"
#include "smokeTrail.h"
#include "worldState.h"

#include <cstdint>
#include <string>
#include <vector>

class emitterList;
class Universe;
class WorldState;

// The player's ship. It is built once by the galaxy loader and owned by the
// Universe. Every frame the main loop calls update (flight, gravity tool,
// exhaust), then shoot while the trigger is held, then drawTrail and draw.
// Stars and planets pull it and land it through the small accessors below;
// the wormhole pass reads and writes canWarp, isClear and position directly,
// and the script host keeps four raw pointers into it.
class Player {
public:
    /// Builds a ship at start with the given engine and hull figures, weapons and gravity tool.
    Player(point start, float thrust, float revThrust, float turnSpeed, float hitpoints, float radius,
           emitterList& emitters, std::vector<uint32_t> armament, gravTool tool,
           std::string engineName, std::string hullName);
    /// A ship rebuilt from a saved "player" element, not landed; save writes one.
    Player(rapidxml::xml_node<>* node, Universe& universe);
    void save(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node) const;

    /// One frame of flight keys, gravity tool, movement and exhaust; buttons is the mouse mask (1 left, 4 right).
    void update(int dt, point aim, uint8_t buttons, WorldState& world);
    /// Fires the selected weapon towards aim if it has cooled; defined with the projectiles.
    void shoot(unsigned now, WorldState& world, point aim, int dt);
    /// Draws the hull sprite.
    void draw();
    /// Draws the exhaust smoke and the engine flame; now is in milliseconds.
    void drawTrail(int now, Universe& universe);
    /// Finishes the gravity wall being laid, so the next press starts a new one.
    void buttonUp();
    /// Selects weapon slot i if the ship has it.
    void setWeapon(unsigned i);
    /// Turns clockwise for dt milliseconds unless landed.
    void turnCW(int dt);
    /// Turns counter-clockwise for dt milliseconds unless landed.
    void turnCCW(int dt);
    /// Forward thrust for dt milliseconds; takes off from a planet with the charged boost.
    void forwardThrust(int dt);
    /// Reverse thrust for dt milliseconds; while landed it charges the take-off boost instead.
    void reverseThrust(int dt);
    /// The velocity (xSpd, ySpd).
    point getVelocity() const;
    /// Sets the velocity.
    void setVelocity(point v);
    /// Adds to the velocity (gravity of stars and planets).
    void addVelocity(point v);
    /// Sets the heading in radians.
    void setAngle(float radians);
    /// The sprite rotation in degrees about -z.
    float getAngle() const;
    /// The ship's radius.
    float getRadius() const;
    /// The ship's radius, under the name the other actors use.
    float getSize() const;
    /// Subtracts amount from the hit points; nothing else happens at zero.
    void takeDamage(float amount);
    /// The hit points.
    float getHealth() const;
    /// Sits the ship on planet id; take-off is blocked for the next 300 ms.
    void setLanded(int id);
    /// Whether the ship sits on a planet.
    bool isLanded() const;
    /// The index of the world the ship is in.
    int getWorld() const;
    /// Moves the ship into world index; the caller has set position already.
    void warpWorld(int index);
    /// Address of keysOn, for the script host.
    bool* getInputPointer();
    /// Address of planetId, for the script host.
    int32_t* getPlanetIdPointer();
    /// Address of activeWorld, for the script host.
    int32_t* getWorldPointer();
    /// Address of landed, for the script host.
    bool* getLandedPointer();

    point position;
    bool canWarp;
    bool isClear;
    std::string engineName;
    std::string hullName;
    int32_t leftDelay;
    int32_t rightDelay;
    gravTool tool;
    int32_t activeGravNum;
    float gravCharge;
    std::vector<uint32_t> armament;
    uint32_t activeWeaponIndex;
    bool landed;
    int32_t landedTimeout;
    float xSpd;
    float ySpd;
    float thrust;
    float revThrust;
    float turnSpeed;
    float theta;
    float hitpoints;
    float radius;
    std::vector<uint32_t> gunCooling;
    int32_t launchCharge;
    float thrusting;
    int32_t activeWorld;
    SmokeTrail smokeTrail;
    int32_t planetId;
    bool keysOn;
    int32_t flameEmitter;
    int32_t thrustUniform;
    int32_t timeUniform;

private:
    /// One frame of one half of the gravity tool while its button is held alone.
    void layWell(int dt, point aim, const gravToolPart& part, int32_t& delay, const char* label,
                 WorldState& world);
};
