// The live input source and the switch between it and a recording or replay.
#include "recorderInput.h"

namespace {

class LiveInput : public FrameInput {
public:
    uint32_t ticks() override { return SDL_GetTicks(); }
    bool pollEvent(SDL_Event& event) override { return SDL_PollEvent(&event) != 0; }
    const Uint8* keyState() override
    {
        // The library's table may be shorter than SDLK_LAST entries; readers
        // index it by any key symbol, so short tables are padded.
        int count = 0;
        const Uint8* keys = SDL_GetKeyState(&count);
        if (count >= SDLK_LAST)
            return keys;
        for (int i = 0; i < SDLK_LAST; ++i)
            padded[i] = i < count ? keys[i] : 0;
        return padded;
    }
    uint8_t mouseState(int* x, int* y) override { return SDL_GetMouseState(x, y); }
    uint8_t relativeMouseState(int* dx, int* dy) override { return SDL_GetRelativeMouseState(dx, dy); }

private:
    Uint8 padded[SDLK_LAST] = {};
};

LiveInput live;
FrameInput* current = &live;

} // namespace

void FrameInput::beforeLoad(const std::string&) {}

void FrameInput::frameDrawn() {}

FrameInput& frameInput() { return *current; }

void setFrameInput(FrameInput* source) { current = source ? source : &live; }

FrameInput& liveInput() { return live; }
