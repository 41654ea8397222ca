/*
 * Passes the command line to tovals::run and returns its status.
 */
#include "app/run.h"

int main(int argc, char** argv) { return tovals::run(argc, argv); }
