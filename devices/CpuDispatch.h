#pragma once

// Whether row kernels come in forms for several x86-64 processors, one of
// which the program picks when it starts (GCC's function multiversioning).
// LUMETRA_NO_CPU_DISPATCH builds only the form every processor runs, so that
// a test can check that form on a machine that would pick another.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(LUMETRA_NO_CPU_DISPATCH)
#define LUMETRA_CPU_DISPATCH 1
#else
#define LUMETRA_CPU_DISPATCH 0
#endif
