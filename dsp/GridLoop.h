#pragma once

// The loops over the 4096 grid points are built twice where the compiler
// can: for the vector units of current x86-64 processors (four doubles at a
// time) and for the baseline, and the loader picks one. Sanitizer builds
// keep one plain version, which their instrumentation can follow.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define TIRO_GRID_LOOP __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define TIRO_GRID_LOOP
#endif
