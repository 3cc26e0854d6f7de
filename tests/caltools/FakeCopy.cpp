// Stands in for the copy program in tests: writes each argument on a line of the file named by
// FAKE_COPY_LOG and ends with the status in FAKE_COPY_EXIT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* log = std::getenv("FAKE_COPY_LOG");
  if (log) {
    if (std::FILE* f = std::fopen(log, "w")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fclose(f);
    }
  }
  const char* status = std::getenv("FAKE_COPY_EXIT");
  return status ? std::atoi(status) : 0;
}
