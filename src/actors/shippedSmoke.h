// The exhaust smoke's shaders as the game ships them, made from the data files
// when the build is set up, so that the batched smoke can tell them from
// shaders a modder has changed.
#pragma once

/// The text of the shipped "smokeTrail.vs".
extern const char* const SHIPPEDSMOKEVERTEX;
/// The text of the shipped "smokeTrail.fs".
extern const char* const SHIPPEDSMOKEFRAGMENT;
