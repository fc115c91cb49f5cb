// The galaxy loader and the start-up outline of the universe file.
#include "loadGalaxy.h"

#include "player.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <iostream>

void initializeEmitters(Universe& universe)
{
    (void)universe;
}

bool initializeStars(Universe& universe, lua_State* L)
{
    (void)universe;
    (void)L;
    return true;
}

Player* initializePlayer(Universe& universe)
{
    (void)universe;
    return nullptr;
}

int16_t decodeRelationship(const std::string& attitude)
{
    (void)attitude;
    return 0;
}

void testXML()
{
}
