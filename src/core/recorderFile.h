// The recording file: a header naming the format version, the random seed and
// a digest of every file the game reads at start-up, then one tagged record
// per value the game read, a marker at the end of every frame, a state digest
// every 60 frames, and an end mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The version a recording is written in; another version is not replayed.
const uint32_t RECORDINGVERSION = 1;

// What a record holds, by its tag byte.
enum RecordTag : uint8_t {
    RECTICKS = 'T',      // a reading of the tick counter
    RECEVENT = 'E',      // a window event taken from the queue
    RECNOEVENT = 'N',    // the queue was empty
    RECKEYS = 'K',       // the keys held when the key state was read
    RECMOUSE = 'M',      // the button mask and position read
    RECMOTION = 'R',     // the relative motion and button mask read
    RECLOAD = 'L',       // the two files of a save slot as a load found them
    RECFRAME = 'F',      // the end of a frame, with its number
    RECDIGEST = 'D',     // the state digest after a frame
    RECEND = 'Z',        // the end of the recording, with the number of frames
};

// Appends little-endian values to a byte buffer.
class ByteWriter {
public:
    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i32(int32_t v);
    void f32(float v);
    /// A length (32 bits) followed by the bytes.
    void text(const std::string& v);

    std::vector<uint8_t> bytes;
};

// Reads what a ByteWriter wrote; past the end it yields zeros and sets failed.
class ByteReader {
public:
    ByteReader(const std::vector<uint8_t>& data, size_t start = 0);
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    int32_t i32();
    float f32();
    std::string text();
    /// True when every byte has been read.
    bool atEnd() const { return offset >= data->size(); }

    size_t offset;
    bool failed = false;

private:
    bool take(size_t n);
    const std::vector<uint8_t>* data;
};

/// Reads a whole file into text; false when it cannot be opened.
bool readWholeFile(const std::string& name, std::string& text);

/// 64-bit FNV-1a of bytes, continuing from hash.
uint64_t fnv1a(const void* bytes, size_t size, uint64_t hash = 14695981039346656037ull);

// One file read at start-up, by name, size and digest; missing files have size 0 and digest 0.
struct FileDigest {
    std::string name;
    uint64_t size = 0;
    uint64_t digest = 0;
    bool present = false;
};

/// The files the game reads at start-up from the working directory: the seven
/// data files, "ui.lua" and the shader sources of every emitter.
std::vector<FileDigest> startupFileDigests();

// The header of a recording.
struct RecordingHeader {
    uint32_t version = RECORDINGVERSION;
    uint32_t seed = 0;
    std::vector<FileDigest> files;
};

/// Appends the header to out.
void writeHeader(ByteWriter& out, const RecordingHeader& header);

/// Reads and checks a whole recording: the header into header, and the offset
/// of the first record into recordsStart. On failure, the one-line reason.
/// ended tells whether the recording has its end mark (a game that stopped
/// unexpectedly leaves whole frames without it); frames counts the frames
/// begun, by the end mark (the last perhaps ended by a quit), or the whole
/// frames of a recording without it.
bool readRecording(const std::vector<uint8_t>& data, RecordingHeader& header, size_t& recordsStart,
                   bool& ended, uint32_t& frames, std::string& error);

/// The names of the recorded files that differ from the working directory's,
/// joined by ", "; empty when all agree.
std::string differingFiles(const RecordingHeader& header);

union SDL_Event;

/// Appends a window event: its type and the fields the game reads.
void writeEvent(ByteWriter& out, const SDL_Event& event);
/// Reads an event written by writeEvent.
SDL_Event readEvent(ByteReader& in);

// A save slot's two files as a load found them.
struct SlotFiles {
    std::string slot;
    bool directory = false;
    bool hasUniverse = false;
    std::string universe;
    bool hasPlayer = false;
    std::string player;
};

/// Appends a slot's files.
void writeSlotFiles(ByteWriter& out, const SlotFiles& files);
/// Reads a slot's files written by writeSlotFiles.
SlotFiles readSlotFiles(ByteReader& in);
