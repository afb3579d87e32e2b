/*
 * Passes the command line on; returning from RunProgramEntry gives exit code 0.
 */
#include "app/entry.h"

int main(int argc, char** argv) {
    RunProgramEntry(argc, argv);
}
