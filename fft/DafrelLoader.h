#pragma once

#include <cstdint>
#include <string>

// Run-time binding of the FFT library libDafrel.so. The library is taken only from one folder by
// absolute path (by default the running program's own folder), never through the current folder,
// LD_LIBRARY_PATH or the system's library search, so no other library can stand in for it.
namespace Dafrel {

// Bind libDafrel.so on first use; it stays loaded. A missing library or symbol raises Error
// (source "Dafrel", a clear message naming the file and folder looked in); a failed load is
// tried again at the next call.
int32_t FFTInit(int32_t n);
int32_t FFT2Freq(int32_t n, double* re, double* im);
int32_t FFT2Time(int32_t n, double* re, double* im);

// For tests: the folder the library is looked up in (default: the running program's folder).
// An empty folder restores the default. Calls after it bind afresh from the new folder; a library
// bound before stays loaded.
void SetLibraryFolder(const std::string& folder);

}  // namespace Dafrel
