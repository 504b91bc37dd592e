/*
 * Constant-initialises the two shared constants, so other static initialisers may read them.
 */
#include "ComplexSample.h"

const complex complex::i(0.0, 1.0);
const complex complex::j(0.0, 1.0);
