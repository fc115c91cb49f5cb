// The flight recorder and the replayer: input sources that write down or feed
// back every value the game reads, and the frame hooks that keep the frame
// markers, the state digests, the flushes, the stop frame and the shot.
#include "recorder.h"

#include "gameMain.h"
#include "options.h"
#include "pngFile.h"
#include "recorderDigest.h"
#include "recorderFile.h"
#include "recorderInput.h"
#include "worldState.h"

#include <GL/glew.h>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

namespace {

// A state digest after every 60th frame.
const uint32_t DIGESTINTERVAL = 60;
// The recording reaches the disk at least once per second of its own clock.
const uint32_t FLUSHINTERVAL = 1000;

const char* const SLOTUNIVERSE = "universeSAV.xml";
const char* const SLOTPLAYER = "PlayerDataSAV.xml";

std::string slotPath(const std::string& slot, const char* file) { return savesRoot() + "/" + slot + "/" + file; }

bool writeWholeFile(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// A picture of a drawn frame, top row first, as opaque RGBA.
struct FramePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows;
};

// Reads the frame just drawn into picture, reusing its storage. The frame is
// in the colour of the framebuffer object it was drawn into (the scaled
// window's offscreen frame, or the one a windowing library draws a window
// through), else in the window's back buffer. When that buffer cannot be
// chosen for reading, picture is left empty.
void readFrame(FramePicture& picture)
{
    GLint framebuffer = 0;
    if (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    const GLenum source = framebuffer != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK;
    glReadBuffer(source);
    GLint reading = GL_NONE;
    glGetIntegerv(GL_READ_BUFFER, &reading);
    // The back buffer is named by its left half once chosen.
    if (static_cast<GLenum>(reading) != source && !(source == GL_BACK && reading == GL_BACK_LEFT)) {
        picture = FramePicture();
        return;
    }
    GLint viewport[4] = {0, 0, w, h};
    glGetIntegerv(GL_VIEWPORT, viewport);
    picture.width = viewport[2];
    picture.height = viewport[3];
    picture.rows.resize(static_cast<size_t>(picture.width) * picture.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.rows.data());
    // OpenGL gives the bottom row first.
    size_t stride = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height / 2; ++y)
        std::swap_ranges(&picture.rows[static_cast<size_t>(y) * stride],
                         &picture.rows[static_cast<size_t>(y) * stride] + stride,
                         &picture.rows[static_cast<size_t>(picture.height - 1 - y) * stride]);
    for (size_t i = 3; i < picture.rows.size(); i += 4)
        picture.rows[i] = 255;
}

// Writes a picture as a PNG file and says so, or says that it could not.
void writeShot(const FramePicture& picture, const std::string& path)
{
    if (!picture.rows.empty() && writePngFile(path, picture.width, picture.height, picture.rows))
        std::cout << "Replay shot " << path << std::endl;
    else
        std::cout << "Error, cannot write the shot " << path << std::endl;
}

// Plays live and writes down every answer. Whole frames are flushed to the
// file once a second of recorded clock has passed, and at exit, so a game
// that stops unexpectedly leaves all but its last second readable.
class Recording : public FrameInput, public FrameHooks {
public:
    Recording(std::FILE* target, const RecordingHeader& header) : file(target)
    {
        ByteWriter start;
        writeHeader(start, header);
        std::fwrite(start.bytes.data(), 1, start.bytes.size(), file);
        std::fflush(file);
    }

    uint32_t ticks() override
    {
        lastTicks = liveInput().ticks();
        out.u8(RECTICKS);
        out.u32(lastTicks);
        return lastTicks;
    }

    bool pollEvent(SDL_Event& event) override
    {
        bool got = liveInput().pollEvent(event);
        out.u8(got ? RECEVENT : RECNOEVENT);
        if (got)
            writeEvent(out, event);
        return got;
    }

    const Uint8* keyState() override
    {
        const Uint8* keys = liveInput().keyState();
        std::vector<uint16_t> held;
        for (int i = 0; i < SDLK_LAST; ++i)
            if (keys[i])
                held.push_back(static_cast<uint16_t>(i));
        out.u8(RECKEYS);
        out.u16(static_cast<uint16_t>(held.size()));
        for (uint16_t key : held)
            out.u16(key);
        return keys;
    }

    uint8_t mouseState(int* x, int* y) override { return pointer(RECMOUSE, x, y); }
    uint8_t relativeMouseState(int* dx, int* dy) override { return pointer(RECMOTION, dx, dy); }

    void beforeLoad(const std::string& slot) override
    {
        SlotFiles files;
        files.slot = slot;
        files.directory = boost::filesystem::is_directory(savesRoot() + "/" + slot);
        files.hasUniverse = readWholeFile(slotPath(slot, SLOTUNIVERSE), files.universe);
        files.hasPlayer = readWholeFile(slotPath(slot, SLOTPLAYER), files.player);
        out.u8(RECLOAD);
        writeSlotFiles(out, files);
    }

    bool beforeFrame(GameState&) override
    {
        ++frames;
        return true;
    }

    void afterFrame(GameState& game) override
    {
        out.u8(RECFRAME);
        out.u32(frames);
        if (frames % DIGESTINTERVAL == 0) {
            out.u8(RECDIGEST);
            out.text(encodeDigest(digestGame(game)));
        }
        wholeFrames = out.bytes.size();
        if (lastTicks - lastFlushTicks >= FLUSHINTERVAL) {
            flush();
            lastFlushTicks = lastTicks;
        }
    }

    // The state the game quit in, so that even a short recording ends with a check.
    void loopEnded(GameState& game) override
    {
        out.u8(RECDIGEST);
        out.text(encodeDigest(digestGame(game)));
    }

    /// Writes the end mark and everything left; false when the file could not be written.
    bool finish()
    {
        out.u8(RECEND);
        out.u32(frames);
        wholeFrames = out.bytes.size();
        flush();
        bool ok = std::ferror(file) == 0;
        return std::fclose(file) == 0 && ok;
    }

    /// Writes the whole frames gathered so far.
    void flush()
    {
        if (wholeFrames == 0)
            return;
        std::fwrite(out.bytes.data(), 1, wholeFrames, file);
        std::fflush(file);
        out.bytes.erase(out.bytes.begin(), out.bytes.begin() + static_cast<long>(wholeFrames));
        wholeFrames = 0;
    }

private:
    uint8_t pointer(RecordTag tag, int* a, int* b)
    {
        int x = 0, y = 0;
        uint8_t buttons = tag == RECMOUSE ? liveInput().mouseState(&x, &y) : liveInput().relativeMouseState(&x, &y);
        out.u8(tag);
        out.u8(buttons);
        out.i32(x);
        out.i32(y);
        if (a)
            *a = x;
        if (b)
            *b = y;
        return buttons;
    }

    std::FILE* file;
    ByteWriter out;
    size_t wholeFrames = 0;
    uint32_t frames = 0;
    uint32_t lastTicks = 0;
    uint32_t lastFlushTicks = 0;
};

Recording* activeRecording = nullptr;

void flushRecordingAtExit()
{
    if (activeRecording)
        activeRecording->flush();
}

// Feeds the game the recorded answers, in the order it asks for them. Live
// input only stops it: q or the window's close request.
class Replay : public FrameInput, public FrameHooks {
public:
    Replay(const std::vector<uint8_t>& recording, size_t start, uint32_t recordedCount, long stopAfter,
           const std::string& shot)
        : data(recording), in(data, start), recordedFrames(recordedCount), toFrame(stopAfter), shotFile(shot)
    {
    }

    uint32_t ticks() override
    {
        if (expect(RECTICKS, "a clock reading"))
            lastTicks = in.u32();
        return lastTicks;
    }

    bool pollEvent(SDL_Event& event) override
    {
        if (broken)
            return false;
        uint8_t tag = peek();
        if (tag == RECEVENT) {
            in.u8();
            event = readEvent(in);
            return true;
        }
        expect(RECNOEVENT, "a window event");
        return false;
    }

    const Uint8* keyState() override
    {
        for (Uint8& key : keys)
            key = 0;
        if (expect(RECKEYS, "the key state")) {
            uint16_t count = in.u16();
            for (uint16_t i = 0; i < count; ++i) {
                uint16_t key = in.u16();
                if (key < SDLK_LAST)
                    keys[key] = 1;
            }
        }
        return keys;
    }

    uint8_t mouseState(int* x, int* y) override { return pointer(RECMOUSE, "the mouse state", x, y); }
    uint8_t relativeMouseState(int* dx, int* dy) override { return pointer(RECMOTION, "the mouse motion", dx, dy); }

    // The slot is laid out in the replay's own save directory as the
    // recorded load found it.
    void beforeLoad(const std::string& slot) override
    {
        if (!expect(RECLOAD, "a load of slot " + slot))
            return;
        SlotFiles files = readSlotFiles(in);
        if (files.slot != slot) {
            drift("the game loads slot " + slot + ", the recording slot " + files.slot);
            return;
        }
        boost::system::error_code ignored;
        std::string directory = savesRoot() + "/" + slot;
        boost::filesystem::remove_all(directory, ignored);
        if (!files.directory)
            return;
        boost::filesystem::create_directories(directory, ignored);
        if (files.hasUniverse)
            writeWholeFile(slotPath(slot, SLOTUNIVERSE), files.universe);
        if (files.hasPlayer)
            writeWholeFile(slotPath(slot, SLOTPLAYER), files.player);
    }

    bool beforeFrame(GameState&) override
    {
        // Live events are taken only to hear a request to stop. A replay that
        // ends with a shot of its last frame draws one more frame to keep.
        SDL_Event event;
        while (liveInput().pollEvent(event)) {
            if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_q))
                stopAsked = true;
        }
        if (stopAsked && (toFrame >= 0 || shotFile.empty() || stopFrameKept))
            stopped = true;
        if (stopped || broken || stoppedAtFrame())
            return false;
        if (in.atEnd() || peek() == RECEND)
            return false;
        ++frames;
        return true;
    }

    void afterFrame(GameState& game) override
    {
        if (!expect(RECFRAME, "the end of the frame"))
            return;
        in.u32();
        if (frames % DIGESTINTERVAL == 0 && expect(RECDIGEST, "the state digest"))
            compareDigest(game);
    }

    // A game that quit where the recording quit is checked once more.
    void loopEnded(GameState& game) override
    {
        // A stop frame the game never drew leaves no picture to write.
        if (!shotFile.empty() && !shotWritten)
            writeShot(lastFrame, shotFile);
        if (!broken && !stopped && !stoppedAtFrame() && peek() == RECDIGEST) {
            in.u8();
            compareDigest(game);
        }
    }

    // Without a stop frame the shot is of the last frame drawn. Reading a
    // frame back stalls the drawing, so only the frames that may be the last
    // are kept: the recording's last two (a game that quits draws nothing in
    // its last frame), a frame the recording no longer fits, and the frame
    // drawn after a person asked to stop.
    void frameDrawn() override
    {
        if (shotFile.empty())
            return;
        if (toFrame < 0) {
            if (stopAsked || broken || frames + 1 >= recordedFrames) {
                readFrame(lastFrame);
                stopFrameKept = stopAsked;
            }
        } else if (frames == static_cast<uint32_t>(toFrame)) {
            readFrame(lastFrame);
            writeShot(lastFrame, shotFile);
            shotWritten = true;
        }
    }

    /// Prints how the replay ended; the exit status.
    int finish()
    {
        // A game that quit where the recording quit has read everything.
        if (!broken && !stopped && !stoppedAtFrame() && !in.atEnd() && peek() != RECEND)
            drift("the game ended where the recording goes on");
        if (stopped)
            std::cout << "Replay stopped at frame " << frames << std::endl;
        else if (!drifted)
            std::cout << "Replay matched " << frames << " frames" << std::endl;
        return drifted ? 3 : 0;
    }

private:
    bool stoppedAtFrame() const { return toFrame >= 0 && frames >= static_cast<uint32_t>(toFrame); }

    void compareDigest(GameState& game)
    {
        StateDigest recorded;
        if (!decodeDigest(in.text(), recorded)) {
            drift("the recorded state digest is damaged");
            return;
        }
        std::string differences = digestDifferences(digestGame(game), recorded);
        if (!differences.empty())
            drift(differences);
    }

    uint8_t peek()
    {
        if (in.atEnd())
            return 0;
        return data[in.offset];
    }

    // Takes the next record if it is the one the game reads; otherwise the
    // game has left the recorded path and nothing more can be fed to it.
    bool expect(RecordTag tag, const std::string& what)
    {
        if (broken)
            return false;
        uint8_t next = peek();
        if (next == tag) {
            in.u8();
            return true;
        }
        drift("the game reads " + what + " where the recording has " + recordName(next));
        broken = true;
        return false;
    }

    void drift(const std::string& what)
    {
        if (!drifted)
            std::cout << "Replay drifted at frame " << frames << ": " << what << std::endl;
        drifted = true;
    }

    static std::string recordName(uint8_t tag)
    {
        switch (tag) {
        case RECTICKS: return "a clock reading";
        case RECEVENT: return "a window event";
        case RECNOEVENT: return "the end of the window events";
        case RECKEYS: return "the key state";
        case RECMOUSE: return "the mouse state";
        case RECMOTION: return "the mouse motion";
        case RECLOAD: return "a load";
        case RECFRAME: return "the end of the frame";
        case RECDIGEST: return "a state digest";
        case RECEND: return "its end";
        default: return "nothing more";
        }
    }

    uint8_t pointer(RecordTag tag, const char* what, int* a, int* b)
    {
        uint8_t buttons = 0;
        int x = 0, y = 0;
        if (expect(tag, what)) {
            buttons = in.u8();
            x = in.i32();
            y = in.i32();
        }
        if (a)
            *a = x;
        if (b)
            *b = y;
        return buttons;
    }

    const std::vector<uint8_t>& data;
    ByteReader in;
    uint32_t recordedFrames;
    long toFrame;
    std::string shotFile;
    FramePicture lastFrame;
    bool shotWritten = false;
    Uint8 keys[SDLK_LAST] = {};
    uint32_t frames = 0;
    uint32_t lastTicks = 0;
    bool drifted = false;
    bool broken = false;
    bool stopAsked = false;
    bool stopFrameKept = false;
    bool stopped = false;
};

int record(GameState& game, const GameOptions& options, int argc, char** argv)
{
    std::FILE* file = std::fopen(options.recordFile.c_str(), "wb");
    if (!file) {
        std::cout << "Cannot record into " << options.recordFile << std::endl;
        return 1;
    }
    // Unbuffered, each flush of whole frames reaches the file in one write: a
    // buffered stream parts a large one into several, and a game killed between
    // them left part of a frame, for which the whole recording was refused.
    std::setvbuf(file, nullptr, _IONBF, 0);
    RecordingHeader header;
    header.seed = static_cast<uint32_t>(std::time(nullptr));
    header.files = startupFileDigests();
    Recording recording(file, header);
    activeRecording = &recording;
    std::atexit(flushRecordingAtExit);
    setFrameInput(&recording);
    int status = playGame(game, argc, argv, header.seed, &recording);
    setFrameInput(nullptr);
    activeRecording = nullptr;
    if (!recording.finish()) {
        std::cout << "Error, the recording " << options.recordFile << " could not be written" << std::endl;
        return 1;
    }
    return status;
}

// The save slots of a replay live apart from the player's: in the directory
// QUONZEL_REPLAY_SAVES names (kept, for tests to look into), or in a fresh
// temporary one that goes when the replay ends.
class ReplaySaves {
public:
    ReplaySaves()
    {
        const char* given = std::getenv("QUONZEL_REPLAY_SAVES");
        if (given && *given) {
            directory = given;
        } else {
            boost::filesystem::path fresh =
                boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quonzel-replay-%%%%-%%%%-%%%%");
            directory = fresh.string();
            temporary = true;
        }
        boost::system::error_code ignored;
        boost::filesystem::create_directories(directory, ignored);
        previous = savesRoot();
        setSavesRoot(directory);
    }
    ~ReplaySaves()
    {
        setSavesRoot(previous);
        boost::system::error_code ignored;
        if (temporary)
            boost::filesystem::remove_all(directory, ignored);
    }
    ReplaySaves(const ReplaySaves&) = delete;
    ReplaySaves& operator=(const ReplaySaves&) = delete;

private:
    std::string directory;
    std::string previous;
    bool temporary = false;
};

int replay(GameState& game, const GameOptions& options, int argc, char** argv)
{
    const std::string& name = options.replayFile;
    std::vector<uint8_t> data;
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        std::cout << "Cannot replay " << name << ": the file cannot be opened" << std::endl;
        return 1;
    }
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    RecordingHeader header;
    size_t start = 0;
    bool ended = false;
    uint32_t frames = 0;
    std::string error;
    if (!readRecording(data, header, start, ended, frames, error)) {
        std::cout << "Cannot replay " << name << ": " << error << std::endl;
        return 1;
    }
    std::string differing = differingFiles(header);
    if (!differing.empty()) {
        std::cout << "Cannot replay " << name << ": these files differ from the recorded ones: " << differing
                  << std::endl;
        return 1;
    }
    if (!ended)
        std::cout << "Replay of " << name << ": the recording has no end mark, its " << frames
                  << " whole frames are replayed" << std::endl;
    ReplaySaves saves;
    Replay replaying(data, start, frames, options.toFrame, options.shotFile);
    setFrameInput(&replaying);
    int status = playGame(game, argc, argv, header.seed, &replaying);
    setFrameInput(nullptr);
    if (status != 0)
        return status;
    return replaying.finish();
}

} // namespace

int runRecorder(const GameOptions& options, GameState& game, int argc, char** argv)
{
    int status = options.replayFile.empty() ? record(game, options, argc, argv) : replay(game, options, argc, argv);
    std::cout.flush();
    std::exit(status);
}
