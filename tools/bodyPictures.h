// The pictures of the shipped universe's stars and planets: one of its own for
// every body, drawn from a few parameters each.
#pragma once

#include "paint.h"

#include <functional>
#include <string>
#include <vector>

// A picture the generator writes: its file under the output directory and how it is drawn.
struct NamedPicture {
    std::string file;
    std::function<paint::Image()> make;
};

/// Every star's and planet's picture, under "stars/" and "planets/".
std::vector<NamedPicture> bodyPictures();
