// The one place the game reads the windowing library's clock, events, keyboard
// and mouse. The frame code is the same live, while a recording is made and
// while one is replayed: only the source behind frameInput() changes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// What the game reads from the windowing library. The live source asks the
// library; a recording passes the live answers on and writes them down; a
// replay answers from the recording. Pointer positions are in frame pixels,
// after any mapping from window to frame, so a replay never depends on the window.
class FrameInput {
public:
    virtual ~FrameInput() = default;
    /// The millisecond tick counter.
    virtual uint32_t ticks() = 0;
    /// Takes the next pending window event; false when none is left.
    virtual bool pollEvent(SDL_Event& event) = 0;
    /// Whether each key is held, indexed by key symbol (SDLK_LAST entries).
    virtual const Uint8* keyState() = 0;
    /// The mouse button mask (bit 0 left, 1 middle, 2 right); the position into x and y where given.
    virtual uint8_t mouseState(int* x, int* y) = 0;
    /// The mouse motion since the previous call into dx and dy where given, and the button mask.
    virtual uint8_t relativeMouseState(int* dx, int* dy) = 0;
    /// Told before a game is loaded from a save slot, so a recording can carry the slot's files.
    virtual void beforeLoad(const std::string& slot);
    /// Told when the frame's picture is complete, just before it is shown.
    virtual void frameDrawn();
};

/// The source every read of the game goes through: the live one unless a
/// recording or a replay has put its own in place.
FrameInput& frameInput();
/// Puts source in place of the current one; nullptr brings back the live source.
void setFrameInput(FrameInput* source);
/// The live source, which asks the windowing library.
FrameInput& liveInput();
