/*
 * Passes the command line to lumetraMain and returns its result as the exit code of the process.
 */
#include "LumetraMain.h"

int main(int argc, char** argv)
{
    return lumetraMain(argc, argv);
}
