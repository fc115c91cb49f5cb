// Wormholes: drawing through their shader and carrying the player across.
#include "wormhole.h"

#include "emitterList.h"
#include "player.h"
#include "projectile.h"
#include "worldState.h"

#include <GL/glew.h>

#include <iostream>

Wormhole::Wormhole(int32_t world_, float x, float y, float radius_, int32_t targetWorld_, float targetX,
                   float targetY, emitterList emitters)
    : world(world_),
      position{x, y},
      radius(radius_),
      targetWorld(targetWorld_),
      targetPosition{targetX, targetY},
      shader(0),
      timeLocation(-1),
      radiusLocation(-1)
{
    int program = 0;
    if (!emitters.getEmitter("wormhole", program)) {
        std::cout << "Error, can't access wormhole emitter shader" << std::endl;
        shader = 0;
        timeLocation = 0;
        radiusLocation = 0;
        return;
    }
    shader = program;
    int location = -1;
    if (emitters.getUniform(shader, "time", location))
        timeLocation = location;
    else
        std::cout << "Error, can't access time uniform in wormhole emitter shader" << std::endl;
    location = -1;
    if (emitters.getUniform(shader, "radius", location))
        radiusLocation = location;
    else
        std::cout << "Error, can't access radius uniform in wormhole emitter shader" << std::endl;
}

void Wormhole::update(Universe& universe, int now)
{
    reportError();
    glUseProgram(shader);
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXFLAME));
    // Without a program the uniforms have nowhere to go.
    if (shader != 0) {
        glUniform1f(radiusLocation, radius);
        glUniform1f(timeLocation, now / 1000.0f);
    }
    glPushMatrix();
    glTranslatef(position.x, position.y, 0.0f);
    glTranslatef(0.0f, 20.0f, 0.0f);
    // Stacked unit squares: the shader turns them into the portal.
    drawStackedSquares();
    glPopMatrix();
    reportError();
    glUseProgram(0);

    Player* player = universe.player;
    if (player == nullptr)
        return;
    // Written so that a distance or radius that is not a number is never "within".
    if (!(pointDistance(player->position, position) <= radius))
        return;
    player->isClear = false;
    if (!player->canWarp)
        return;
    // A portal into a world that does not exist leads nowhere.
    if (targetWorld < 0 || static_cast<size_t>(targetWorld) >= universe.worlds.size())
        return;
    player->canWarp = false;
    player->position = targetPosition;
    player->warpWorld(targetWorld);
    // Shots left behind in the old world would otherwise hang there frozen.
    if (world >= 0 && static_cast<size_t>(world) < universe.worlds.size())
        universe.worlds[world].projectiles.clear();
}
