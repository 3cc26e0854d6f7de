// vnasim: the instrument's end of the serial link on a pseudo-terminal. Prints the terminal's
// device path as its first line and serves until SIGINT or SIGTERM: the link and channel
// handshakes, pings, the command protocol on channel 400 (identity, settings, ports, parameters,
// sweeps measuring a modelled device, idle samples, files) and the instrument's file store on
// channel 300 (or echoes every frame). With --sysfs it also writes a device tree in which the
// program finds it as an instrument on a USB serial port. Lines on standard input change the
// instrument between runs: "dut NAME" the device measured, "temperature PORT DEGREES" the
// temperature a port reports (PORT 1 to 3).
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/EventLoop.h"
#include "tools/simrecords/SimDut.h"
#include "tools/vnasim/SimCommandServer.h"
#include "tools/vnasim/SimFileStore.h"
#include "tools/vnasim/SimInstrument.h"
#include "tools/vnasim/SimSysfs.h"
#include "tools/vnasim/VnaSimulator.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::fprintf(stderr,
               "usage: vnasim [--echo] [--dut NAME] [--ideal] [--zero-load-match | --no-load-match] [--firmware M.N.B]\n"
               "              [--cal-files]\n"
               "              [--sysfs DIR] [--pace BYTES] [--store-port N] [--verbose] [--seed N] [--drop RATE]\n"
               "              [--flip RATE] [--dup RATE]\n"
               "  --echo          send every frame from the host back unchanged (no link protocol)\n"
               "  --dut NAME      the device measured: open, short, load, through (default), attenuator, resonator\n"
               "  --ideal         measure without the reflectometer's error terms\n"
               "  --zero-load-match, --no-load-match  both receiving ports perfectly matched\n"
               "  --firmware M.N.B   the firmware version reported (1.01.12)\n"
               "  --cal-files     the store holds the instrument's calibration files: neutral detector tables\n"
               "                  and a port calibration taken on ideal standards and a 420 ps through\n"
               "  --sysfs DIR     write a device tree naming the terminal as ttyACM0 (DIR/sys, DIR/dev); run\n"
               "                  Torvan with TORVAN_SYSFS_ROOT=DIR/sys TORVAN_DEV_ROOT=DIR/dev to find it\n"
               "  --pace BYTES    command replies released per ms (0, the default: at once)\n"
               "  --store-port N  channel of the file store (300)\n"
               "  --verbose   log frames and parser diagnostics to standard error\n"
               "  --seed N    seed of the fault generator (1)\n"
               "  --drop, --flip, --dup RATE   probability per sent byte of a dropped, bit-flipped or\n"
               "                               duplicated byte (0 to 1)\n"
               "standard input: \"dut NAME\" and \"temperature PORT DEGREES\" lines change the instrument\n");
}

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// One command line from standard input; an unknown one is reported and changes nothing.
void Command(const std::string& line, simrecords::SimVna& vna) {
  char word[32] = {0}, name[32] = {0};
  int port = 0;
  double degrees = 0;
  if (std::sscanf(line.c_str(), "dut %31s", name) == 1 && simrecords::SimDut::KindFromName(name)) {
    vna.measurement.dut.kind = *simrecords::SimDut::KindFromName(name);
  } else if (std::sscanf(line.c_str(), "temperature %d %lf", &port, &degrees) == 2 && port >= 1 && port <= 3 &&
             degrees > -100 && degrees < 200) {
    vna.temperatureMilli[static_cast<size_t>(port - 1)] = static_cast<int32_t>(degrees * 1000.0);
  } else if (std::sscanf(line.c_str(), "%31s", word) == 1) {
    std::fprintf(stderr, "vnasim: not understood: %s\n", line.c_str());
  }
}

// Takes what standard input holds now, without waiting; false once it has ended.
bool ReadCommands(std::string& pending, simrecords::SimVna& vna) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP))) {
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      Command(pending.substr(0, end), vna);
    // A line that never ends is not held without bound.
    if (pending.size() > 4096) pending.clear();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool echo = false, verbose = false, ideal = false, zeroLoadMatch = false, calFiles = false;
  std::string sysfs;
  unsigned firmware[3] = {0, 0, 0};
  char rest = 0;
  bool firmwareSet = false;
  int32_t storePort = 300;
  double pace = 0;
  simrecords::SimDut::Kind dut = simrecords::SimDut::Kind::Through;
  FaultSettings faults;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    double v = 0;
    bool hasValue = i + 1 < argc;
    if (arg == "--echo") {
      echo = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--ideal") {
      ideal = true;
    } else if (arg == "--zero-load-match" || arg == "--no-load-match") {
      zeroLoadMatch = true;
    } else if (arg == "--cal-files") {
      calFiles = true;
    } else if (hasValue && arg == "--firmware" &&
               std::sscanf(argv[i + 1], "%u.%u.%u%c", &firmware[0], &firmware[1], &firmware[2], &rest) == 3 &&
               firmware[0] < 128 && firmware[1] < 256) {
      firmwareSet = true;
      ++i;
    } else if (hasValue && arg == "--sysfs" && argv[i + 1][0] != '\0') {
      sysfs = argv[++i];
    } else if (hasValue && arg == "--dut" && simrecords::SimDut::KindFromName(argv[i + 1])) {
      dut = *simrecords::SimDut::KindFromName(argv[i + 1]);
      ++i;
    } else if (hasValue && arg == "--pace" && Number(argv[i + 1], v) && v >= 0) {
      pace = v;
      ++i;
    } else if (hasValue && arg == "--store-port" && Number(argv[i + 1], v) && v >= 1 && v <= 65535) {
      storePort = static_cast<int32_t>(v);
      ++i;
    } else if (hasValue && arg == "--seed" && Number(argv[i + 1], v) && v >= 0) {
      faults.Seed = static_cast<uint32_t>(v);
      ++i;
    } else if (hasValue && (arg == "--drop" || arg == "--flip" || arg == "--dup") && Number(argv[i + 1], v) &&
               v >= 0 && v <= 1) {
      (arg == "--drop" ? faults.DropRate : arg == "--flip" ? faults.FlipRate : faults.DuplicateRate) = v;
      ++i;
    } else {
      Usage();
      return 2;
    }
  }

  PlainEventLoop loop(PlainEventLoop::Clock::Real);
  ScopedEventLoop scope(loop);
  VnaSimulator sim(loop);
  sim.SetFaults(faults);
  if (verbose) sim.LogSink = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  SimInstrument instrument(sim, loop);
  SimFileStore store(instrument, storePort);
  store.AddDefaultFiles();
  SimCommandServer commands(instrument, loop);
  commands.UseFileStore(store);
  commands.BytesPerMs = pace;
  commands.Vna.measurement.dut.kind = dut;
  if (ideal) commands.Vna.measurement.terms = simrecords::SimErrorTerms::Ideal();
  if (zeroLoadMatch) commands.Vna.measurement.terms.ZeroLoadMatch();
  if (firmwareSet) {
    commands.Vna.firmware.major = firmware[0];
    commands.Vna.firmware.minor = firmware[1];
    commands.Vna.firmware.build = firmware[2];
  }
  if (calFiles) store.AddCalibrationFiles(commands.Vna.measurement);
  if (echo || verbose) {
    // The frame hook is taken over: frames are logged, then echoed or handed to the instrument.
    sim.OnFrame = [echo, verbose, forward = sim.OnFrame](VnaSimulator& s, const LinkHeader& h,
                                                         const std::vector<uint8_t>& payload) {
      if (verbose)
        std::fprintf(stderr, "frame kind %02X port %d count %d number %d length %d sequence %d\n", h.Kind, h.Port,
                     h.PacketCount, h.PacketNumber, h.Length, h.Sequence);
      if (echo) s.SendFrame(h, payload);
      else forward(s, h, payload);
    };
  }
  if (!sim.Open()) {
    std::fprintf(stderr, "vnasim: %s\n", sim.LastError().c_str());
    return 1;
  }

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  if (!sysfs.empty()) {
    SimSysfsDevice device;
    device.serial = commands.Vna.serial;
    std::string error;
    if (!WriteSimSysfs(sysfs, device, sim.PortPath(), error)) {
      std::fprintf(stderr, "vnasim: %s\n", error.c_str());
      sim.Close();
      return 1;
    }
  }

  std::printf("%s\n", sim.PortPath().c_str());
  std::fflush(stdout);
  std::string pending;
  bool input = true;
  while (!g_stop) {
    if (input) input = ReadCommands(pending, commands.Vna);
    loop.RunFor(20);
  }
  sim.Close();
  return 0;
}
