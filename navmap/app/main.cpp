/*
 * Starts the map program through navmapMain and returns its exit code.
 */
#include "navmap/app/navmap_main.h"

int main(int argc, char** argv) { return navmap::navmapMain(argc, argv); }
