#include "fft/DafrelLoader.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fft/Dafrel.h"
#include "platform/Error.h"

namespace Dafrel {
namespace {

constexpr const char* kSource = "Dafrel";
constexpr const char* kFileName = "libDafrel.so";
// The classic numbers for a library that cannot be loaded and an entry point it lacks.
constexpr int32_t kErrLoadingLibrary = 48;
constexpr int32_t kErrEntryPoint = 453;

struct Binding {
  std::string folder;  // empty: the program's folder
  void* handle = nullptr;
  std::string path;    // the file the handle was opened from
  decltype(&::FFTInit) init = nullptr;
  decltype(&::FFT2Freq) toFreq = nullptr;
  decltype(&::FFT2Time) toTime = nullptr;
};

Binding& State() {
  static Binding binding;
  return binding;
}

std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (len <= 0) throw Error::System(errno, kSource);
  std::string exe(buf, static_cast<size_t>(len));
  const size_t slash = exe.rfind('/');
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

void* Handle() {
  Binding& b = State();
  if (b.handle) return b.handle;
  const std::string folder = b.folder.empty() ? ProgramFolder() : b.folder;
  if (folder.empty() || folder[0] != '/')
    throw Error(RtErr::FileNotFound, kSource,
                "File not found: " + std::string(kFileName) + " (the folder \"" + folder +
                    "\" is not an absolute path)");
  const std::string path = folder + (folder.back() == '/' ? "" : "/") + kFileName;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw Error(RtErr::FileNotFound, kSource,
                "File not found: " + std::string(kFileName) + " in the folder " + folder);
  // An absolute path: the dynamic loader opens exactly this file and searches nowhere else.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw Error(kErrLoadingLibrary, kSource,
                "Error in loading " + std::string(kFileName) + " from the folder " + folder + ": " +
                    (why ? why : "unknown reason"));
  }
  b.handle = handle;
  b.path = path;
  return handle;
}

template <typename Fn>
Fn Symbol(Fn& slot, const char* name) {
  if (slot) return slot;
  void* handle = Handle();
  dlerror();
  void* sym = dlsym(handle, name);
  if (!sym)
    throw Error(kErrEntryPoint, kSource,
                "Can't find the entry point " + std::string(name) + " in " + State().path);
  slot = reinterpret_cast<Fn>(sym);
  return slot;
}

}  // namespace

int32_t FFTInit(int32_t n) { return Symbol(State().init, "FFTInit")(n); }

int32_t FFT2Freq(int32_t n, double* re, double* im) {
  return Symbol(State().toFreq, "FFT2Freq")(n, re, im);
}

int32_t FFT2Time(int32_t n, double* re, double* im) {
  return Symbol(State().toTime, "FFT2Time")(n, re, im);
}

void SetLibraryFolder(const std::string& folder) {
  Binding& b = State();
  // The old handle is not closed: a library once bound stays loaded for the process.
  b = Binding{};
  b.folder = folder;
}

}  // namespace Dafrel
