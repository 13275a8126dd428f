#pragma once

namespace navmap {

// The program: the window without arguments, batch mode with --batch.
int navmapMain(int argc, char** argv);

}  // namespace navmap
