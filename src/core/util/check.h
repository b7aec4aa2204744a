// File: check.h
//
// QUILLO_CHECK(condition): an invariant that only a bug can break. Unlike assert it stays in
// release builds and stops loudly, naming the place; never use it for anything input can cause
// (that is a Result with the user's message).
#pragma once

#include <cstdio>
#include <cstdlib>

#define QUILLO_CHECK(condition)                                                              \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)
