// The head-up display: the background layers, the cursor marker, the world
// frame, the diagnostics overlay and the radar and map panels.
#include "gameMain.h"

#include "drawBatch.h"
#include "font.h"
#include "sparseLayer.h"
#include "planet.h"
#include "player.h"
#include "ship.h"
#include "star.h"
#include "worldState.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The squares of a run of blips, kept between frames so that drawing them
// allocates nothing.
std::vector<drawbatch::Square> blips;
// The rows of each pixel column that the frame-time graph lights by its steep
// pieces inside the column (none when high < low).
std::vector<float> spanLow;
std::vector<float> spanHigh;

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

// The frame-time graph as a strip with a vertex for every entry, oldest first.
void frameGraph(const std::vector<int32_t>& history, int32_t index)
{
    glBegin(GL_LINE_STRIP);
    const int historySize = static_cast<int>(history.size());
    const float step = static_cast<float>(w) / historySize;
    for (int l = 0; l < historySize; ++l) {
        int32_t duration = history[(index + l) % historySize];
        glVertex2f(l * step, 5.0f + 3.0f * duration);
    }
    glEnd();
}

// The same graph with as few lines as give the same pixels. A steep piece of
// the strip between two entries of one pixel column lights that column from
// the lower entry's row up to the row below the higher one, so every such
// piece of a column together is one vertical line over the lowest to the
// highest row they reach. Level runs are drawn as one line over the whole run,
// and a piece that crosses into the next column is drawn as it is, unless both
// columns' lines already cover every row it could light.
void frameGraphByColumns(const std::vector<int32_t>& history, int32_t index)
{
    const int historySize = static_cast<int>(history.size());
    if (historySize < 2)
        return frameGraph(history, index);
    const float step = static_cast<float>(w) / historySize;
    auto xOf = [&](int l) { return l * step; };
    auto yOf = [&](int l) { return 5.0f + 3.0f * history[(index + l) % historySize]; };
    auto columnOf = [&](int l) { return static_cast<int>(std::floor(xOf(l))); };

    const int columns = columnOf(historySize - 1) + 1;
    spanLow.assign(static_cast<size_t>(columns), 0.0f);
    spanHigh.assign(static_cast<size_t>(columns), -1.0f);
    for (int l = 0; l + 1 < historySize; ++l) {
        float ya = yOf(l), yb = yOf(l + 1);
        int c = columnOf(l);
        if (ya == yb || c != columnOf(l + 1))
            continue;
        // Rows from the lower entry up to the row below the higher one.
        float low = std::min(ya, yb), high = std::max(ya, yb) - 1.0f;
        float& spanL = spanLow[static_cast<size_t>(c)];
        float& spanH = spanHigh[static_cast<size_t>(c)];
        if (spanH < spanL) {
            spanL = low;
            spanH = high;
        } else {
            spanL = std::min(spanL, low);
            spanH = std::max(spanH, high);
        }
    }
    auto covers = [&](int c, float low, float high) {
        if (c < 0 || c >= columns)
            return false;
        size_t i = static_cast<size_t>(c);
        return spanLow[i] <= spanHigh[i] && spanLow[i] <= low && high <= spanHigh[i];
    };

    glBegin(GL_LINES);
    for (int c = 0; c < columns; ++c) {
        size_t i = static_cast<size_t>(c);
        if (spanLow[i] <= spanHigh[i]) {
            // From the centre of the lowest row to the centre of the row above the highest.
            glVertex2f(c + 0.5f, spanLow[i] + 0.5f);
            glVertex2f(c + 0.5f, spanHigh[i] + 1.5f);
        }
    }
    int l = 0;
    while (l + 1 < historySize) {
        float ya = yOf(l), yb = yOf(l + 1);
        if (ya == yb) {
            int end = l + 1;
            while (end + 1 < historySize && yOf(end + 1) == ya)
                ++end;
            glVertex2f(xOf(l), ya);
            glVertex2f(xOf(end), ya);
            l = end;
            continue;
        }
        int c = columnOf(l), next = columnOf(l + 1);
        float low = std::min(ya, yb), high = std::max(ya, yb) - 1.0f;
        if (c != next && !(covers(c, low, high) && covers(next, low, high))) {
            glVertex2f(xOf(l), ya);
            glVertex2f(xOf(l + 1), yb);
        }
        ++l;
    }
    glEnd();
}

} // namespace

void drawBackground()
{
    drawbatch::drawRepeatedLayer(textureAt(textures, TEXDUST), -XBOUND, XBOUND, -YBOUND, YBOUND, 20.0f);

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
    drawFrameTimeGraph(game);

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

void drawFrameTimeGraph(const GameState& game)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    if (drawbatch::enabled())
        frameGraphByColumns(game.frameHistory, game.historyIndex);
    else
        frameGraph(game.frameHistory, game.historyIndex);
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
    if (drawbatch::enabled()) {
        // The ship blips follow one another with nothing between: one run.
        blips.clear();
        for (const Ship& ship : world.ships)
            if (pointDistance(ship.position, centre) < range)
                blips.push_back({ship.position, 500.0f, nullptr});
        drawbatch::drawSquares(textureAt(textures, TEXENEMYRADAR), blips.data(), blips.size());
    } else {
        for (const Ship& ship : world.ships)
            if (pointDistance(ship.position, centre) < range)
                drawRadarBlip(ship.position, TEXENEMYRADAR, 500.0f);
    }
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
    static const float starColour[3] = {1.0f, 0.2f, 0.2f};
    static const float planetColour[3] = {0.0f, 1.0f, 0.2f};
    // Every blip of the bodies is the white dot in its own colour: one run.
    blips.clear();
    for (size_t i = 0; i < world.stars.size(); ++i) {
        Star& star = world.stars[i];
        if (pointDistance(star.getPosition(), centre) < range)
            blips.push_back({star.getPosition(), 10000.0f, starColour});
        for (const Planet& planet : star.getPlanets())
            if (pointDistance(planet.getPosition(), centre) < range)
                blips.push_back({planet.getPosition(), 8000.0f, planetColour});
    }
    if (drawbatch::enabled()) {
        drawbatch::drawSquares(textureAt(textures, TEXWHITEDOT), blips.data(), blips.size());
    } else {
        for (const drawbatch::Square& blip : blips) {
            glColor3f(blip.colour[0], blip.colour[1], blip.colour[2]);
            drawRadarBlip(blip.centre, TEXWHITEDOT, blip.halfSize);
        }
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    drawRadarBlip(centre, TEXPLAYERRADAR, 10000.0f);
    endPanel();
}
