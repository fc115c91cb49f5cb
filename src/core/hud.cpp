// The head-up display: the background layers, the cursor marker, the world
// frame, the diagnostics overlay and the radar and map panels.
#include "gameMain.h"

#include "font.h"
#include "planet.h"
#include "player.h"
#include "ship.h"
#include "star.h"
#include "worldState.h"

#include <GL/glew.h>

namespace {

void frameCorners(float z, bool firstTwice)
{
    if (firstTwice)
        glVertex3f(-XBOUND, -YBOUND, z);
    glVertex3f(-XBOUND, -YBOUND, z);
    glVertex3f(-XBOUND, YBOUND, z);
    glVertex3f(XBOUND, YBOUND, z);
    glVertex3f(XBOUND, -YBOUND, z);
    glVertex3f(-XBOUND, -YBOUND, z);
}

// The panel picture, then a projection centred on the panel at the given
// scale and on the player.
void panelProjection(float left, float bottom, float scale, point player)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(left, left + w, bottom, bottom + h);
    glScalef(scale, scale, 0.0f);
    glTranslatef(-player.x, -player.y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
}

void endPanel()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    reportError();
}

} // namespace

void drawBackground()
{
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXDUST));
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-XBOUND, -YBOUND, 0.0f);
    glTexCoord2f(0.0f, 20.0f);
    glVertex3f(-XBOUND, YBOUND, 0.0f);
    glTexCoord2f(20.0f, 20.0f);
    glVertex3f(XBOUND, YBOUND, 0.0f);
    glTexCoord2f(20.0f, 0.0f);
    glVertex3f(XBOUND, -YBOUND, 0.0f);
    glEnd();

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -100000.0f);
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXBACKGROUND));
    drawTexturedSquare(150000.0f);
    glPopMatrix();
}

void drawMouse(point p) { drawRadarBlip(p, TEXMOUSE, 30.0f); }

void drawBoundary()
{
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_LINE_STRIP);
    glColor3f(1.0f, 1.0f, 1.0f);
    frameCorners(0.0f, false);
    glColor3f(1.0f, 0.0f, 0.0f);
    frameCorners(-10000.0f, true);
    glColor3f(0.0f, 0.0f, 1.0f);
    frameCorners(-100000.0f, true);
    glEnd();
    glColor4fv(colour);
}

void drawDiagnostics(GameState& game)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.2f, 0.2f, 0.2f);
    glBegin(GL_LINES);
    for (int k = 0; k < 10; ++k) {
        glVertex2f(0.0f, 5.0f + 3.0f * k);
        glVertex2f(static_cast<float>(w), 5.0f + 3.0f * k);
    }
    glEnd();

    glColor3f(0.3f, 0.3f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_LINE_STRIP);
    const int historySize = static_cast<int>(game.frameHistory.size());
    const float step = static_cast<float>(w) / historySize;
    for (int l = 0; l < historySize; ++l) {
        int32_t duration = game.frameHistory[(game.historyIndex + l) % historySize];
        glVertex2f(l * step, 5.0f + 3.0f * duration);
    }
    glEnd();

    Universe& universe = *game.universe;
    WorldState& world = playerWorld(universe);
    game.statsLines[1] = "Projectiles: " + toString(static_cast<float>(world.projectiles.size()));
    game.statsLines[2] = "Timers: " + toString(static_cast<float>(world.timers.size()));
    game.statsLines[3] = "Player HP: " + toString(universe.player->getHealth());
    game.statsLines[4] = "Ships: " + toString(static_cast<float>(world.ships.size()));

    Font& font = *game.font;
    font.displayText(game.statsLines[0], 0.0f, 0.0f, 20.0f, false);
    font.displayText(game.statsLines[4], 0.0f, 30.0f, 20.0f, false);
    font.displayText(game.statsLines[1], 0.0f, 60.0f, 20.0f, false);
    font.displayText(game.statsLines[2], 0.0f, 90.0f, 20.0f, false);
    font.displayText(game.statsLines[3], 0.0f, 120.0f, 20.0f, false);
    font.displayText(toString(static_cast<float>(universe.player->planetId)), 0.0f, 150.0f, 20.0f, false);
}

void drawRadarBlip(point p, int slot, float size)
{
    glPushMatrix();
    reportError();
    glTranslatef(p.x, p.y, 0.0f);
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, slot));
    reportError();
    drawTexturedSquare(size);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}

void topLeftUI(WorldState& world, Player& player)
{
    const float range = 10000.0f;
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXRADAR));
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, -200.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(200.0f, -200.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(200.0f, 0.0f);
    glEnd();

    point centre = player.position;
    panelProjection(-100.0f, 100.0f - h, 165.0f / 2.0f / range, centre);
    drawRadarBlip(centre, TEXPLAYERRADAR, 500.0f);
    for (const Ship& ship : world.ships)
        if (pointDistance(ship.position, centre) < range)
            drawRadarBlip(ship.position, TEXENEMYRADAR, 500.0f);
    for (size_t i = 0; i < world.stars.size(); ++i) {
        Star& star = world.stars[i];
        if (pointDistance(star.getPosition(), centre) < range)
            star.draw();
        for (const Planet& planet : star.getPlanets())
            if (pointDistance(planet.getPosition(), centre) < range)
                planet.draw();
    }
    endPanel();
}

void topRightUI(WorldState& world, Player& player)
{
    const float range = 100000.0f;
    glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXMAP));
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-200.0f, -200.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-200.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(0.0f, -200.0f);
    glEnd();

    point centre = player.position;
    panelProjection(100.0f - w, 100.0f - h, 168.0f / 2.0f / range, centre);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (size_t i = 0; i < world.stars.size(); ++i) {
        Star& star = world.stars[i];
        if (pointDistance(star.getPosition(), centre) < range) {
            glColor3f(1.0f, 0.2f, 0.2f);
            drawRadarBlip(star.getPosition(), TEXWHITEDOT, 10000.0f);
        }
        for (const Planet& planet : star.getPlanets()) {
            if (pointDistance(planet.getPosition(), centre) < range) {
                glColor3f(0.0f, 1.0f, 0.2f);
                drawRadarBlip(planet.getPosition(), TEXWHITEDOT, 8000.0f);
            }
        }
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    drawRadarBlip(centre, TEXPLAYERRADAR, 10000.0f);
    endPanel();
}
