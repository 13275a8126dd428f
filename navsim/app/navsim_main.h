#pragma once

namespace navsim {

// The program: the window without arguments, batch mode with --batch.
int navsimMain(int argc, char** argv);

}  // namespace navsim
