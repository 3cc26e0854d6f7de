/* A library of the right name that lacks the transforms, for the loader's missing-symbol error. */
#include <stdint.h>

__attribute__((visibility("default"))) int32_t FFTInit(int32_t n) { return -n; }
