// Fuzz target: any bytes as a recording file, through the reader that checks
// it before a replay starts. What the reader takes must then read record by
// record as the replay reads it, every record whole and of a known kind, with
// the frames the reader counted (those begun, by the end mark, the last perhaps
// cut short by a quit); a state digest that decodes must encode to the same
// bytes.
#include "recorderDigest.h"
#include "recorderFile.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reads one record's contents as the replay does; false when they do not hold.
bool readRecord(ByteReader& in, uint8_t tag)
{
    switch (tag) {
    case RECTICKS: case RECFRAME: in.u32(); break;
    case RECEVENT: readEvent(in); break;
    case RECNOEVENT: break;
    case RECKEYS: {
        uint16_t count = in.u16();
        for (uint16_t i = 0; i < count && !in.failed; ++i)
            in.u16();
        break;
    }
    case RECMOUSE: case RECMOTION: in.u8(); in.i32(); in.i32(); break;
    case RECLOAD: readSlotFiles(in); break;
    case RECDIGEST: {
        std::string bytes = in.text();
        StateDigest digest;
        if (!in.failed && decodeDigest(bytes, digest) && encodeDigest(digest) != bytes)
            std::abort();
        break;
    }
    default: return false;
    }
    return !in.failed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    RecordingHeader header;
    size_t start = 0;
    bool ended = false;
    uint32_t frames = 0;
    std::string error;
    if (!readRecording(file, header, start, ended, frames, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (start > file.size())
        std::abort();
    ByteReader in(file, start);
    uint32_t counted = 0;
    while (!in.atEnd()) {
        uint8_t tag = in.u8();
        if (tag == RECEND) {
            // The mark counts the frames begun, the last perhaps ended by a quit.
            if (!ended || in.u32() != frames || !in.atEnd() || (counted != frames && counted + 1 != frames))
                std::abort();
            return 0;
        }
        if (!readRecord(in, tag))
            std::abort();
        if (tag == RECFRAME)
            ++counted;
    }
    if (ended || counted != frames)
        std::abort();
    return 0;
}
