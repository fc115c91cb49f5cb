// Gravity walls: chains of short-lived gravity wells that the player's
// gravity tool lays along the mouse path; they bend ships and shots.
#pragma once

#include "basics.h"
#include "worldState.h"

#include <cstdint>
#include <vector>

class Universe;

// One well of a wall; it is spent once timeLeft reaches 0.
struct wellData {
    point position;
    int32_t timeLeft;
    float strength;  // positive attracts, negative repels
};

// Wells expire one by one in the order they were laid; wells before
// activeIndex are dead and kept only as history. A wall with no live well
// left is removed by its world's pass.
class GravityWall {
public:
    /// A wall numbered id, laid with part, starting with one well at first; room is reserved for capacityHint wells.
    GravityWall(int id, point first, gravToolPart part, int capacityHint);
    /// A wall rebuilt from a saved "gravWallData" element; save writes one.
    GravityWall(rapidxml::xml_node<>* node, Universe& universe);
    void save(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node) const;

    /// Lays the next well at p with the part's lifetime and mass.
    void addWell(point p);
    /// The wall's number (the player's wall counter when it was started).
    int getID() const;
    /// Ages the wells by dt and pulls the player's world's ships and shots; false once no well is left alive.
    bool update(int dt, Universe& universe);
    /// Draws the live wells as a line strip over a glow with a soft dot at each well, red for an attracting part, blue otherwise.
    void draw() const;

    /// Index of the first well not yet expired.
    int getActiveIndex() const;
    /// The wells in the order they were laid.
    const std::vector<wellData>& getWells() const;

private:
    int32_t activeIndex;
    gravToolPart part;
    int32_t ID;
    std::vector<wellData> wells;
};
