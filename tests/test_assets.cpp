// The committed pictures and the engine sound: every file the game loads by
// name is there, the image loader reads it, sprites have their transparency,
// and the engine loop joins its end to its start without a click.
#include "testSupport.h"

#include <GL/glew.h>
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Each kind picks its branch of the switch in the first test. Alpha runs from 0 to 255: up to 8
// counts as transparent, 128 and up as opaque enough.
enum class Alpha {
    sprite,  // transparent corners around an opaque-ish middle
    corners, // transparent corners, the middle may be empty (rings, triads)
    ramp,    // opaque at the left end, transparent at the right
    specks,  // mostly transparent with a few bright specks
    any,     // no rule (the background)
};

struct Picture {
    const char* name;
    int width;
    int height;
    Alpha alpha;
};

// Names are relative to the run-time directory. A picture saved at another size fails until its
// row here agrees, since the sizes are compared exactly.
const Picture PICTURES[] = {
    {"player.png", 256, 256, Alpha::sprite},       {"mouse.png", 64, 64, Alpha::sprite},
    {"enemy.png", 256, 256, Alpha::sprite},        {"explosion.png", 128, 128, Alpha::sprite},
    {"laser.png", 64, 64, Alpha::sprite},          {"bulletDot.png", 32, 32, Alpha::sprite},
    {"fragment.png", 32, 32, Alpha::sprite},       {"blast.png", 256, 256, Alpha::corners},
    {"shockwaveBullet.png", 32, 32, Alpha::sprite}, {"dust.png", 1024, 1024, Alpha::specks},
    {"mars.png", 256, 256, Alpha::sprite},         {"radar.png", 256, 256, Alpha::sprite},
    {"enemyRadar.png", 32, 32, Alpha::sprite},     {"playerRadar.png", 32, 32, Alpha::sprite},
    {"bluestar.png", 256, 256, Alpha::sprite},     {"dotTriad.png", 64, 64, Alpha::corners},
    {"diamondParticle.png", 32, 32, Alpha::sprite}, {"flame.tga", 64, 64, Alpha::sprite},
    {"wormhole1.tga", 256, 256, Alpha::sprite},    {"map.png", 256, 256, Alpha::sprite},
    {"whiteDot.png", 32, 32, Alpha::sprite},       {"cloud.png", 64, 64, Alpha::sprite},
    {"smokeColors.png", 256, 16, Alpha::ramp},     {"background2.png", 2048, 2048, Alpha::any},
    {"buttonUp.png", 256, 64, Alpha::sprite},      {"buttonSel.png", 256, 64, Alpha::sprite},
    {"buttonDown.png", 256, 64, Alpha::sprite},    {"buttonDownSel.png", 256, 64, Alpha::sprite},
    {"arrow.png", 64, 64, Alpha::sprite},          {"shipRaider.png", 256, 256, Alpha::sprite},
    {"shipTrader.png", 256, 256, Alpha::sprite},   {"shipHunter.png", 256, 256, Alpha::sprite},
    {"shipPatrol.png", 256, 256, Alpha::sprite},   {"shipDrone.png", 256, 256, Alpha::sprite},
};

TEST(Assets, everyPictureLoadsWithItsSizeAndTransparency)
{
    for (const Picture& pic : PICTURES) {
        // Names the picture in every failure below, as the checks themselves only print numbers.
        SCOPED_TRACE(pic.name);
        const std::string path = testsupport::runDir() + "/" + pic.name;

        // Each file is read twice: here as a texture with a flip and mipmaps, which needs a
        // current OpenGL context, and below as plain pixels, because a texture name says nothing
        // of size or alpha.
        GLuint texture = SOIL_load_OGL_texture(path.c_str(), SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID,
                                               SOIL_FLAG_INVERT_Y | SOIL_FLAG_MIPMAPS);
        // A failed load does not stop the test, so the pixel checks still run; deleting texture 0
        // is silently ignored.
        EXPECT_NE(texture, 0u) << SOIL_last_result();
        glDeleteTextures(1, &texture);

        int width = 0, height = 0, channels = 0;
        unsigned char* data = SOIL_load_image(path.c_str(), &width, &height, &channels, SOIL_LOAD_AUTO);
        // Stops the whole test, later pictures included, because everything below reads through
        // this pointer.
        ASSERT_NE(data, nullptr) << SOIL_last_result();
        EXPECT_EQ(width, pic.width);
        EXPECT_EQ(height, pic.height);
        EXPECT_EQ(channels, 4);
        // alphaAt steps four bytes a pixel, so a picture with fewer channels would be read past
        // its end. This early way out must free the pixels itself.
        if (channels != 4) {
            SOIL_free_image_data(data);
            continue;
        }
        // Alpha is the fourth byte of a pixel and rows are stored one after another: in a picture
        // 64 wide, (1, 2) is at (2 * 64 + 1) * 4 + 3 = 519.
        auto alphaAt = [&](int x, int y) { return static_cast<int>(data[(static_cast<size_t>(y) * width + x) * 4 + 3]); };
        // The largest of the four, so a single opaque corner is enough to fail.
        const int cornerAlpha = std::max({alphaAt(0, 0), alphaAt(width - 1, 0), alphaAt(0, height - 1), alphaAt(width - 1, height - 1)});

        switch (pic.alpha) {
        case Alpha::sprite:
            EXPECT_LE(cornerAlpha, 8);
            EXPECT_GE(alphaAt(width / 2, height / 2), 128);
            break;
        case Alpha::corners:
            EXPECT_LE(cornerAlpha, 8);
            break;
        case Alpha::ramp:
            EXPECT_GE(alphaAt(0, height / 2), 240);
            EXPECT_LE(alphaAt(width - 1, height / 2), 8);
            break;
        case Alpha::specks: {
            long sum = 0;
            int brightest = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    sum += alphaAt(x, y);
                    brightest = std::max(brightest, alphaAt(x, y));
                }
            // Whole-number division drops the fraction, which does not move the limit: a mean of
            // 19.9 becomes 19 and passes, 20 fails.
            EXPECT_LT(sum / (width * height), 20); // mostly clear: the stars behind show through
            EXPECT_GE(brightest, 128);
            break;
        }
        case Alpha::any:
            break;
        }
        SOIL_free_image_data(data);
    }
}

// Little-endian fields of a RIFF file.
uint32_t read32(const std::string& s, size_t at)
{
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over the
    // others. The bytes 22 56 00 00 (hex) give 0x5622 = 22050. The caller makes sure that at + 3
    // is inside the string.
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
uint16_t read16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

TEST(Assets, engineSoundIsAMonoSixteenBitLoopWithoutAClick)
{
    // An unreadable file comes back empty and fails the size check. 44 bytes are the 12 of the
    // RIFF header, 8 + 16 for a plain format chunk and 8 for the data chunk's header.
    const std::string wav = testsupport::readFile(testsupport::runDir() + "/sounds/engine.wav");
    ASSERT_GE(wav.size(), 44u);
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    ASSERT_EQ(wav.substr(8, 4), "WAVE");

    // Walk the chunks for the format and the samples.
    int format = 0, channelCount = 0, rate = 0, bits = 0;
    std::string samples;
    // Starts behind the RIFF header. Each chunk has a four-letter id and a four-byte size before
    // its body, so the walk ends when fewer than 8 bytes are left.
    for (size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        const size_t size = read32(wav, at + 4);
        ASSERT_LE(at + 8 + size, wav.size()) << "chunk " << id << " runs past the end";
        if (id == "fmt ") {
            // The last field read, bits, ends at byte 16 of the body.
            ASSERT_GE(size, 16u);
            format = read16(wav, at + 8);
            channelCount = read16(wav, at + 10);
            rate = static_cast<int>(read32(wav, at + 12));
            bits = read16(wav, at + 22);
        } else if (id == "data") {
            samples = wav.substr(at + 8, size);
        }
        // Chunk bodies are padded to an even length that their size leaves out: a body of 5 bytes
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // Format 1 is uncompressed PCM. Without a format chunk the fields are still 0 and fail here.
    EXPECT_EQ(format, 1);
    EXPECT_EQ(channelCount, 1);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(bits, 16);

    const size_t count = samples.size() / 2;
    // Between half a second and three seconds of sound. The lower limit has to stop the test,
    // since the code below divides by count - 1 and reads the last sample.
    ASSERT_GE(count, 22050u / 2);
    EXPECT_LE(count, 22050u * 3);
    // The cast brings back the sign: 0xFFFF is -1.
    auto sample = [&](size_t i) { return static_cast<int16_t>(read16(samples, i * 2)); };

    double sumSquares = 0.0, sumSteps = 0.0;
    for (size_t i = 0; i < count; ++i) {
        sumSquares += static_cast<double>(sample(i)) * sample(i);
        if (i > 0)
            sumSteps += std::abs(sample(i) - sample(i - 1));
    }
    EXPECT_GT(std::sqrt(sumSquares / count), 1000.0) << "the engine hum is nearly silent";
    // Looping plays the last sample straight before the first: that step must
    // look like any other step of the sound, not like a jump.
    const double meanStep = sumSteps / (count - 1);
    // With a mean step of 100, the step across the seam may be up to 300.
    EXPECT_LE(std::abs(sample(0) - sample(count - 1)), 3.0 * meanStep);
}

} // namespace
