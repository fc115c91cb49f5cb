// Reading and writing the recording file's header and records.
#include "recorderFile.h"

#include <rapidxml/rapidxml.hpp>

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Four characters with no terminating zero, so it must be handled with an explicit length and not
// as a C string.
const char MAGIC[4] = {'Q', 'R', 'E', 'C'};

// Relative names, opened from the working directory. Adding or removing one makes differingFiles
// name it for recordings made with the former list.
const char* const DATAFILES[] = {
    "test.xml", "projectiles.xml", "emitters.xml", "relations.xml",
    "shipData.xml", "PlayerData.xml", "EquipmentData.xml", "ui.lua",
};

// A file that cannot be opened keeps size 0, digest 0 and present false. An empty file also has
// size 0, but is present and has the hash's start value as its digest.
FileDigest digestOf(const std::string& name)
{
    FileDigest file;
    file.name = name;
    std::string text;
    if (readWholeFile(name, text)) {
        file.present = true;
        file.size = text.size();
        file.digest = fnv1a(text.data(), text.size());
    }
    return file;
}

// The emitter names of the emitter file, whose shader sources the game reads.
std::vector<std::string> emitterNames()
{
    std::vector<std::string> names;
    std::string text;
    if (!readWholeFile("emitters.xml", text))
        return names;
    // rapidxml parses in place, so it needs a writable, zero-terminated copy. The parsed nodes
    // point into this buffer, hence the names are copied out as strings before it goes.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        // A broken emitter file yields no names and so no shader digests; its own digest is still
        // taken through DATAFILES.
        return names;
    }
    rapidxml::xml_node<>* root = doc.first_node();
    for (rapidxml::xml_node<>* node = root ? root->first_node() : nullptr; node; node = node->next_sibling()) {
        rapidxml::xml_attribute<>* name = node->first_attribute("name");
        if (name)
            names.emplace_back(name->value(), name->value_size());
    }
    return names;
}

// Steps over one record's contents; false when they run past the end.
bool skipRecord(ByteReader& in, uint8_t tag)
{
    // The tag is already consumed. Each case must take exactly the bytes its record holds, or the
    // next byte would be misread as a tag; events and slot files go through their real readers to
    // keep the layouts in one place.
    switch (tag) {
    case RECTICKS: case RECFRAME: case RECEND: in.u32(); break;
    case RECEVENT: readEvent(in); break;
    case RECNOEVENT: break;
    case RECKEYS: {
        uint16_t count = in.u16();
        // Testing failed ends the loop at once when a damaged count promises more keys than there
        // are bytes.
        for (uint16_t i = 0; i < count && !in.failed; ++i)
            in.u16();
        break;
    }
    case RECMOUSE: case RECMOTION: in.u8(); in.i32(); in.i32(); break;
    case RECLOAD: readSlotFiles(in); break;
    case RECDIGEST: in.text(); break;
    // An unknown tag returns false with in.failed still clear, which is how readRecording tells
    // damage from truncation.
    default: return false;
    }
    return !in.failed;
}

} // namespace

bool readWholeFile(const std::string& name, std::string& text)
{
    // Binary mode keeps line endings untranslated, so sizes and digests describe the bytes on
    // disk. On failure text is left as it was.
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void ByteWriter::u8(uint8_t v) { bytes.push_back(v); }
// The low half goes first, and each wider writer builds on the narrower one: 0x12345678 becomes
// the bytes 78 56 34 12.
void ByteWriter::u16(uint16_t v) { u8(static_cast<uint8_t>(v)); u8(static_cast<uint8_t>(v >> 8)); }
void ByteWriter::u32(uint32_t v) { u16(static_cast<uint16_t>(v)); u16(static_cast<uint16_t>(v >> 16)); }
void ByteWriter::u64(uint64_t v) { u32(static_cast<uint32_t>(v)); u32(static_cast<uint32_t>(v >> 32)); }
void ByteWriter::i32(int32_t v) { u32(static_cast<uint32_t>(v)); }

void ByteWriter::f32(float v)
{
    uint32_t bits;
    // Copies the bit pattern, so a float comes back exactly, negative zero included.
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void ByteWriter::text(const std::string& v)
{
    u32(static_cast<uint32_t>(v.size()));
    bytes.insert(bytes.end(), v.begin(), v.end());
}

// Keeps a pointer to source, not a copy: the vector must outlive the reader.
ByteReader::ByteReader(const std::vector<uint8_t>& source, size_t start) : offset(start), data(&source) {}

// Checks for n more bytes without moving offset. Subtracting from the size avoids the overflow
// that offset + n could have with a huge n, and the test before it keeps the subtraction from
// wrapping. With 10 bytes and offset 8, n = 2 passes and n = 3 fails. Once failed is set, every
// later take fails too.
bool ByteReader::take(size_t n)
{
    if (failed || n > data->size() || offset > data->size() - n) {
        failed = true;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8() { return take(1) ? (*data)[offset++] : 0; }
// The low part is read in a statement of its own because C++ does not fix which operand of | runs
// first; one expression could swap the halves.
uint16_t ByteReader::u16() { uint16_t low = u8(); return static_cast<uint16_t>(low | (u8() << 8)); }
uint32_t ByteReader::u32() { uint32_t low = u16(); return low | (static_cast<uint32_t>(u16()) << 16); }
uint64_t ByteReader::u64() { uint64_t low = u32(); return low | (static_cast<uint64_t>(u32()) << 32); }
int32_t ByteReader::i32() { return static_cast<int32_t>(u32()); }

float ByteReader::f32()
{
    uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string ByteReader::text()
{
    uint32_t size = u32();
    // The length is checked against the bytes left before the string is built, so a damaged length
    // cannot ask for gigabytes.
    if (!take(size))
        return std::string();
    std::string v(reinterpret_cast<const char*>(data->data() + offset), size);
    offset += size;
    return v;
}

// Passing an earlier result as hash continues it, so data hashed in pieces gives the same value as
// in one go. Zero bytes return hash unchanged; the multiplication wraps modulo 2^64 by design.
uint64_t fnv1a(const void* bytes, size_t size, uint64_t hash)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<FileDigest> startupFileDigests()
{
    std::vector<FileDigest> files;
    for (const char* name : DATAFILES)
        files.push_back(digestOf(name));
    for (const std::string& emitter : emitterNames()) {
        files.push_back(digestOf(emitter + ".vs"));
        files.push_back(digestOf(emitter + ".fs"));
    }
    return files;
}

// readRecording reads these fields back in the same order; a change here needs one there and a new
// RECORDINGVERSION.
void writeHeader(ByteWriter& out, const RecordingHeader& header)
{
    out.bytes.insert(out.bytes.end(), MAGIC, MAGIC + 4);
    out.u32(header.version);
    out.u32(header.seed);
    out.u32(static_cast<uint32_t>(header.files.size()));
    for (const FileDigest& file : header.files) {
        out.text(file.name);
        out.u8(file.present ? 1 : 0);
        out.u64(file.size);
        out.u64(file.digest);
    }
}

// Walks every record without keeping any, so damage is found before a replay starts. The output
// parameters may be partly filled when it returns false.
bool readRecording(const std::vector<uint8_t>& data, RecordingHeader& header, size_t& recordsStart,
                   bool& ended, uint32_t& frames, std::string& error)
{
    ended = false;
    frames = 0;
    // Eight bytes cover the magic and the version, so the version read below cannot run out of
    // data.
    if (data.size() < 8 || std::memcmp(data.data(), MAGIC, 4) != 0) {
        error = data.empty() ? "the file is empty" : "not a recording of this game";
        return false;
    }
    ByteReader in(data, 4);
    header.version = in.u32();
    // Tested before the rest is read, since another version may lay out the remaining header
    // differently.
    if (header.version != RECORDINGVERSION) {
        error = "format version " + std::to_string(header.version) + ", this game replays version " +
                std::to_string(RECORDINGVERSION);
        return false;
    }
    header.seed = in.u32();
    uint32_t count = in.u32();
    header.files.clear();
    // A damaged count ends at the first failed read instead of filling the list with empty
    // entries.
    for (uint32_t i = 0; i < count && !in.failed; ++i) {
        FileDigest file;
        file.name = in.text();
        file.present = in.u8() != 0;
        file.size = in.u64();
        file.digest = in.u64();
        header.files.push_back(file);
    }
    if (in.failed) {
        error = "the file is truncated in its header";
        return false;
    }
    recordsStart = in.offset;
    // Every record must be whole; a recording cut between two frames (the
    // game stopped before writing its end mark) still replays.
    size_t lastFrameEnd = in.offset;
    // A state digest written just after a frame's end belongs to that frame.
    bool frameJustEnded = false;
    while (!in.atEnd()) {
        uint8_t tag = in.u8();
        if (tag == RECEND) {
            const uint32_t marked = in.u32();
            // The end mark must be the very last thing in the file.
            ended = !in.failed && in.atEnd();
            if (!ended) {
                error = in.failed ? "the file is truncated at its end mark" : "data after the end mark";
                return false;
            }
            // The mark counts the frames begun: those ended, and the one a quit
            // ended early, if any. The replay finds the last frames by it (for
            // the shot of the last one), so a mark that miscounts them is damage.
            if (marked != frames && marked != frames + 1) {
                ended = false;
                error = "the end mark counts " + std::to_string(marked) + " frames, the recording holds " +
                        std::to_string(frames);
                return false;
            }
            // With 120 frame records, marks of 120 and 121 get here, while 119 or 122 is refused
            // above.
            frames = marked;
            return true;
        }
        if (!skipRecord(in, tag)) {
            // An unknown tag consumes nothing beyond itself, so offset - 1 is the position of the
            // tag.
            error = in.failed ? "the file is truncated after frame " + std::to_string(frames)
                              : "damaged record at byte " + std::to_string(in.offset - 1);
            return false;
        }
        if (tag == RECFRAME) {
            ++frames;
            lastFrameEnd = in.offset;
        } else if (tag == RECDIGEST && frameJustEnded) {
            lastFrameEnd = in.offset;
        }
        // Set after the test above, so only a digest directly behind a frame's end moves
        // lastFrameEnd; a second digest in a row would not.
        frameJustEnded = tag == RECFRAME;
    }
    // Reached only without an end mark. Records after the last whole frame mean a frame was cut
    // short. A header with no records passes, with frames 0 and ended false.
    if (lastFrameEnd != in.offset) {
        error = "the file is truncated after frame " + std::to_string(frames);
        return false;
    }
    return true;
}

std::string differingFiles(const RecordingHeader& header)
{
    // Only the files the game reads here are opened, never a name taken from
    // the recording; a file on one list and not the other differs too.
    std::vector<FileDigest> here = startupFileDigests();
    std::string names;
    auto differs = [&](const std::string& name) { names += (names.empty() ? "\"" : ", \"") + name + "\""; };
    auto find = [](const std::vector<FileDigest>& files, const std::string& name) -> const FileDigest* {
        for (const FileDigest& file : files)
            if (file.name == name)
                return &file;
        return nullptr;
    };
    // The first pass covers files named in the recording, the second those found only here, so a
    // name on both lists is not reported by both passes.
    for (const FileDigest& recorded : header.files) {
        const FileDigest* now = find(here, recorded.name);
        if (!now || now->present != recorded.present || now->size != recorded.size || now->digest != recorded.digest)
            differs(recorded.name);
    }
    for (const FileDigest& now : here)
        if (!find(header.files, now.name))
            differs(now.name);
    return names;
}

void writeEvent(ByteWriter& out, const SDL_Event& event)
{
    // Event types without a case below are stored as this one byte, and readEvent restores them
    // with the other fields zero.
    out.u8(event.type);
    switch (event.type) {
    case SDL_KEYDOWN: case SDL_KEYUP:
        out.u8(event.key.state);
        // Written as 32 bits because the size of an enum is the compiler's choice.
        out.u32(static_cast<uint32_t>(event.key.keysym.sym));
        out.u32(static_cast<uint32_t>(event.key.keysym.mod));
        out.u16(event.key.keysym.unicode);
        out.u8(event.key.keysym.scancode);
        break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
        out.u8(event.button.button);
        out.u8(event.button.state);
        out.u16(event.button.x);
        out.u16(event.button.y);
        break;
    case SDL_MOUSEMOTION:
        out.u8(event.motion.state);
        out.u16(event.motion.x);
        out.u16(event.motion.y);
        // Relative motion is signed: -3 is stored as 65533, and the int16_t cast in readEvent
        // turns it back into -3.
        out.u16(static_cast<uint16_t>(event.motion.xrel));
        out.u16(static_cast<uint16_t>(event.motion.yrel));
        break;
    default:
        break;
    }
}

SDL_Event readEvent(ByteReader& in)
{
    SDL_Event event;
    // Clears the whole union, so fields that are not recorded hold zero and not leftover stack
    // contents.
    std::memset(&event, 0, sizeof event);
    event.type = in.u8();
    switch (event.type) {
    case SDL_KEYDOWN: case SDL_KEYUP:
        event.key.type = event.type;
        event.key.state = in.u8();
        event.key.keysym.sym = static_cast<SDLKey>(in.u32());
        event.key.keysym.mod = static_cast<SDLMod>(in.u32());
        event.key.keysym.unicode = in.u16();
        event.key.keysym.scancode = in.u8();
        break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
        event.button.type = event.type;
        event.button.button = in.u8();
        event.button.state = in.u8();
        event.button.x = in.u16();
        event.button.y = in.u16();
        break;
    case SDL_MOUSEMOTION:
        event.motion.type = event.type;
        event.motion.state = in.u8();
        event.motion.x = in.u16();
        event.motion.y = in.u16();
        event.motion.xrel = static_cast<int16_t>(in.u16());
        event.motion.yrel = static_cast<int16_t>(in.u16());
        break;
    default:
        break;
    }
    return event;
}

// The flags are kept apart from the texts so that a missing file and an empty one stay distinct.
// Both texts are written whatever the flags say, which keeps the layout the same for
// readSlotFiles.
void writeSlotFiles(ByteWriter& out, const SlotFiles& files)
{
    out.text(files.slot);
    out.u8(files.directory ? 1 : 0);
    out.u8(files.hasUniverse ? 1 : 0);
    out.text(files.universe);
    out.u8(files.hasPlayer ? 1 : 0);
    out.text(files.player);
}

// Cut data gives empty texts and false flags, which look like missing files, so callers must look
// at in.failed, as skipRecord does.
SlotFiles readSlotFiles(ByteReader& in)
{
    SlotFiles files;
    files.slot = in.text();
    files.directory = in.u8() != 0;
    files.hasUniverse = in.u8() != 0;
    files.universe = in.text();
    files.hasPlayer = in.u8() != 0;
    files.player = in.text();
    return files;
}
