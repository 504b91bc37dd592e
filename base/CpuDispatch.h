#pragma once

// Row kernels in forms for several x86-64 processors, one of which the program
// picks when it starts (GCC's function multiversioning).
//
// LUMETRA_CPU_FORMS(FORM) expands FORM(ATTRIBUTES, WIDTH) once for each form:
// ATTRIBUTES go before the form's function, WIDTH is its register width in
// units of 128 bits. The AVX2 form (WIDTH 2) is flattened, so that every
// kernel it calls is built for that processor too. AVX2 brings no fused
// multiply-add, so with floating-point contraction off, as in ISO C++, both
// forms round every step alike.
//
// LUMETRA_NO_CPU_DISPATCH builds only the form every processor runs, so that
// a test can check that form on a machine that would pick another. Sources of
// such kernels are named to lumetra_cpu_kernels() in CMake.
//
// ThreadSanitizer builds keep the one form too: the dynamic loader runs the
// resolvers that pick a form before the sanitizer's runtime is up, and their
// instrumented code then crashes the program at load.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(LUMETRA_NO_CPU_DISPATCH)        \
    && !defined(__SANITIZE_THREAD__)
#define LUMETRA_CPU_DISPATCH 1
#define LUMETRA_CPU_FORMS(FORM)                                                                                     \
    FORM(__attribute__((target("avx2"), flatten)), 2)                                                               \
    FORM(__attribute__((target("default"))), 1)
#else
#define LUMETRA_CPU_DISPATCH 0
#define LUMETRA_CPU_FORMS(FORM) FORM(, 1)
#endif
