// The recording file: what a replay accepts and how it says why it will not,
// the start-up file digests, and the state digest's comparison.
#include "recorderDigest.h"
#include "recorderFile.h"

#include "testSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// A recording of two frames: start-up reads, then frames 1 and 2 (the second
// followed by a state digest, as every sixtieth frame is, when asked), then the end mark.
std::vector<uint8_t> twoFrames(bool withEnd, uint32_t version = RECORDINGVERSION, bool digestLast = false)
{
    ByteWriter out;
    RecordingHeader header;
    header.version = version;
    header.seed = 1234;
    // The second entry stands for a file that was absent when the recording was made: its numbers
    // are 0 and present is false, which the header has to bring back too.
    header.files = {{"test.xml", 3, 99, true}, {"ui.lua", 0, 0, false}};
    writeHeader(out, header);
    out.u8(RECTICKS);
    out.u32(500);
    for (uint32_t frame = 1; frame <= 2; ++frame) {
        out.u8(RECTICKS);
        out.u32(500 + frame * 16);
        SDL_Event key = {};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F3;
        key.key.keysym.mod = KMOD_LSHIFT;
        out.u8(RECEVENT);
        writeEvent(out, key);
        out.u8(RECNOEVENT);
        out.u8(RECKEYS);
        // The number of keys comes first, then their codes. SDLK_w fits in 16 bits; SDLK_F3 would
        // not, as SDL sets a high bit in codes without a character.
        out.u16(1);
        out.u16(SDLK_w);
        out.u8(RECMOTION);
        out.u8(1);
        out.i32(-3);
        out.i32(7);
        out.u8(RECLOAD);
        writeSlotFiles(out, {"2", true, true, "<universe/>", false, ""});
        // A frame is closed by this record, one type byte and a four-byte number. The cuts of 3
        // and 5 bytes in the test below depend on that size and on the record being last in the
        // file.
        out.u8(RECFRAME);
        out.u32(frame);
    }
    if (digestLast) {
        out.u8(RECDIGEST);
        out.text("digest");
    }
    if (withEnd) {
        out.u8(RECEND);
        out.u32(2);
    }
    return out.bytes;
}

struct ReadCase {
    const char* what;
    std::vector<uint8_t> data;
    bool readable;
    bool ended;
    const char* error;
};

// Damaged cases are made from good recordings by cutting, extending or patching bytes. A missing
// end mark alone is accepted as long as the data stops right after a frame or its digest, since
// that is what a crash leaves.
TEST(Recording, ReadsWholeRecordingsAndNamesWhatIsWrongWithOthers)
{
    std::vector<uint8_t> whole = twoFrames(true);
    std::vector<uint8_t> crashed = twoFrames(false);
    // Leaves the type byte of frame 2's closing record and one byte of its number, so frame 1 is
    // the last complete one.
    std::vector<uint8_t> cutInRecord(crashed.begin(), crashed.end() - 3);
    // Removes the closing record of frame 2 whole. The remaining records are intact, yet frame 2
    // is still open, so this too is a truncation.
    std::vector<uint8_t> cutInFrame(crashed.begin(), crashed.end() - 5);
    // The game killed just after it wrote out a frame that ends with a digest.
    std::vector<uint8_t> crashedAfterDigest = twoFrames(false, RECORDINGVERSION, true);
    std::vector<uint8_t> cutInDigest(crashedAfterDigest.begin(), crashedAfterDigest.end() - 2);
    std::vector<uint8_t> cutInHeader(whole.begin(), whole.begin() + 20);
    std::vector<uint8_t> trailing = whole;
    trailing.push_back(RECTICKS);
    std::vector<uint8_t> damaged = crashed;
    damaged.push_back('?');
    std::vector<uint8_t> miscounted = whole;
    // Numbers are stored with the low byte first, so this byte, fourth from the end, turns the
    // count 2 into 5.
    miscounted[miscounted.size() - 4] = 5;
    const ReadCase cases[] = {
        {"whole", whole, true, true, ""},
        {"cut between frames", crashed, true, false, ""},
        {"cut after a frame's digest", crashedAfterDigest, true, false, ""},
        {"cut inside a frame's digest", cutInDigest, false, false, "the file is truncated after frame 2"},
        {"cut inside a record", cutInRecord, false, false, "the file is truncated after frame 1"},
        {"cut between two records of a frame", cutInFrame, false, false, "the file is truncated after frame 1"},
        {"cut inside the header", cutInHeader, false, false, "the file is truncated in its header"},
        {"another version", twoFrames(true, 2), false, false, "format version 2, this game replays version 1"},
        {"not a recording", std::vector<uint8_t>{'<', 'x', 'm', 'l', '>', 0, 0, 0}, false, false,
         "not a recording of this game"},
        {"empty", {}, false, false, "the file is empty"},
        {"data after the end", trailing, false, false, "data after the end mark"},
        {"unknown record", damaged, false, false, "damaged record at byte"},
        {"an end mark that miscounts the frames", miscounted, false, false,
         "the end mark counts 5 frames, the recording holds 2"},
    };
    for (const ReadCase& c : cases) {
        RecordingHeader header;
        size_t start = 0;
        bool ended = false;
        uint32_t frames = 0;
        std::string error;
        EXPECT_EQ(readRecording(c.data, header, start, ended, frames, error), c.readable) << c.what;
        // The end flag is compared for refused files too: it must be false even where an end mark
        // is present, as with trailing data or a wrong count.
        EXPECT_EQ(ended, c.ended) << c.what;
        // rfind from position 0 tests for a prefix, which lets the table leave out the byte
        // position in the damaged record message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        if (c.readable) {
            EXPECT_EQ(frames, 2u) << c.what;
            EXPECT_EQ(header.seed, 1234u);
            ASSERT_EQ(header.files.size(), 2u);
            EXPECT_EQ(header.files[0].name, "test.xml");
            EXPECT_EQ(header.files[0].digest, 99u);
            EXPECT_FALSE(header.files[1].present);
        }
    }
}

TEST(Recording, RecordsComeBackAsWritten)
{
    std::vector<uint8_t> data = twoFrames(true);
    RecordingHeader header;
    size_t start = 0;
    bool ended = false;
    uint32_t frames = 0;
    std::string error;
    ASSERT_TRUE(readRecording(data, header, start, ended, frames, error)) << error;
    // start is where the header ended, so the reads below have to follow the order of writes in
    // twoFrames exactly; a read of the wrong width would shift those after it.
    ByteReader in(data, start);
    EXPECT_EQ(in.u8(), RECTICKS);
    EXPECT_EQ(in.u32(), 500u);
    EXPECT_EQ(in.u8(), RECTICKS);
    EXPECT_EQ(in.u32(), 516u);
    EXPECT_EQ(in.u8(), RECEVENT);
    SDL_Event key = readEvent(in);
    EXPECT_EQ(key.type, SDL_KEYDOWN);
    EXPECT_EQ(key.key.keysym.sym, SDLK_F3);
    EXPECT_EQ(key.key.keysym.mod, KMOD_LSHIFT);
    EXPECT_EQ(in.u8(), RECNOEVENT);
    EXPECT_EQ(in.u8(), RECKEYS);
    EXPECT_EQ(in.u16(), 1u);
    EXPECT_EQ(in.u16(), SDLK_w);
    EXPECT_EQ(in.u8(), RECMOTION);
    EXPECT_EQ(in.u8(), 1u);
    EXPECT_EQ(in.i32(), -3);
    EXPECT_EQ(in.i32(), 7);
    EXPECT_EQ(in.u8(), RECLOAD);
    SlotFiles slot = readSlotFiles(in);
    EXPECT_EQ(slot.slot, "2");
    EXPECT_TRUE(slot.directory);
    EXPECT_EQ(slot.universe, "<universe/>");
    EXPECT_FALSE(slot.hasPlayer);
    EXPECT_FALSE(in.failed);
}

TEST(Recording, StartUpDigestsCoverTheDataScriptAndShadersAndNameTheFilesThatChanged)
{
    std::string dir = testsupport::makeTempDir("recorder-digests");
    // The digest functions take no directory, so the files must lie in the working directory.
    testsupport::ScopedWorkDir work(dir);
    for (const char* name : {"test.xml", "projectiles.xml", "emitters.xml", "relations.xml", "shipData.xml",
                             "PlayerData.xml", "EquipmentData.xml"})
        testsupport::writeFile(name, "<x/>");
    // An emitter's name gives the shader pair to digest: glow leads to glow.vs and glow.fs.
    testsupport::writeFile("emitters.xml", "<emitters><emitter name=\"glow\"/></emitters>");
    testsupport::writeFile("ui.lua", "-- ui");
    testsupport::writeFile("glow.vs", "void main() {}");
    testsupport::writeFile("glow.fs", "void main() {}");

    RecordingHeader header;
    header.files = startupFileDigests();
    std::vector<std::string> names;
    for (const FileDigest& file : header.files)
        names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"test.xml", "projectiles.xml", "emitters.xml", "relations.xml",
                                                "shipData.xml", "PlayerData.xml", "EquipmentData.xml", "ui.lua",
                                                "glow.vs", "glow.fs"}));
    EXPECT_EQ(differingFiles(header), "");

    // Same size, other bytes; and a file gone.
    testsupport::writeFile("relations.xml", "<y/>");
    std::remove("glow.fs");
    EXPECT_EQ(differingFiles(header), "\"relations.xml\", \"glow.fs\"");

    // A shader the game reads now and the recording does not know, and one
    // recorded that the game no longer reads.
    testsupport::writeFile("relations.xml", "<x/>");
    testsupport::writeFile("glow.fs", "void main() {}");
    // No dust files exist on disk; the names are listed all the same because an emitter asks for
    // them.
    testsupport::writeFile("emitters.xml", "<emitters><emitter name=\"glow\"/><emitter name=\"dust\"/></emitters>");
    header.files = startupFileDigests();
    testsupport::writeFile("emitters.xml", "<emitters><emitter name=\"glow\"/><emitter name=\"haze\"/></emitters>");
    // dust is known to the recording alone and haze to the current data alone. Neither pair exists
    // on disk, so being in one list and not the other counts as a difference. The glow pair is in
    // both and unchanged, so it is not named.
    EXPECT_EQ(differingFiles(header), "\"emitters.xml\", \"dust.vs\", \"dust.fs\", \"haze.vs\", \"haze.fs\"");
}

TEST(Recording, StateDigestsSayWhatDiffers)
{
    StateDigest recorded;
    recorded.x = 10.5f;
    recorded.ships = 12;
    recorded.shipHash = 0xabc;
    recorded.gameTime = 4000;
    recorded.random = 77;
    StateDigest back;
    ASSERT_TRUE(decodeDigest(encodeDigest(recorded), back));
    EXPECT_EQ(digestDifferences(back, recorded), "");
    EXPECT_FALSE(decodeDigest(encodeDigest(recorded).substr(1), back));

    StateDigest replayed = recorded;
    replayed.x = 10.75f;
    replayed.shipHash = 0xabd;
    replayed.random = 78;
    // Groups that are equal, such as the game time, are left out. Ships appear although both count
    // 12, because the hashes differ, and 78 and 77 print as hexadecimal 4e and 4d.
    EXPECT_EQ(digestDifferences(replayed, recorded),
              "player position 10.75 0, recorded 10.5 0; "
              "ships 12 (hash 0000000000000abd), recorded 12 (hash 0000000000000abc); "
              "random generator 000000000000004e, recorded 000000000000004d");
}

} // namespace
