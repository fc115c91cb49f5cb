// The game's entry point: everything lives in the library; this only starts it.
#include "gameMain.h"

int main(int argc, char** argv) { return gameMain(argc, argv); }
