/*
 * Hands the command-line arguments to navsimMain and returns its result as the process exit
 * status.
 */
#include "navsim/app/navsim_main.h"

int main(int argc, char** argv) { return navsim::navsimMain(argc, argv); }
