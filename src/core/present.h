// Shows the game's fixed 1280 x 1024 frame in a window of any size: the frame
// is drawn into an offscreen framebuffer and scaled into the window with its
// aspect kept, black bars filling the rest. A window of the frame's own size
// is drawn into directly, exactly as without this module.
#pragma once

// Where the frame lands in the window, in window pixels from the bottom-left.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The largest rectangle of the frame's aspect that fits the window, centred.
FrameRect fitFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

/// Sets up the presentation for the window just opened; with a size other
/// than the frame's, an offscreen frame is made and bound. False (with one
/// line printed) when the driver has no framebuffer objects: the frame is then
/// drawn unscaled into the corner of the window.
bool startPresentation(int windowWidth, int windowHeight);

/// True while the frame is drawn offscreen and scaled into the window.
bool presentationScaled();

/// Shows the finished frame (scaled when offscreen), swaps the buffers, and
/// binds the frame again for the next one.
void presentFrame();

/// Drops the offscreen frame; the window is drawn into directly again.
void stopPresentation();
