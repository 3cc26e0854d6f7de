/*
 * Runs the simulator and the probe as separate processes and checks the probe's printed output
 * against values computed here from the simulated device. The simulator's first output line is the
 * path of its port, and the probe is then pointed at that path. The probe's last non-empty line is
 * a key=value summary that the tests parse with sscanf. One test writes to the simulator's
 * standard input to switch its device between two probe runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <csignal>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Empty lines are skipped so a trailing newline does not hide the summary; output without any
// non-empty line gives an empty string.
std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

TEST(VnaProbeProgram, MeasuresTheSimulatorAndSummarisesTheTraces) {
  ChildProcess sim({VNASIM_PATH, "--dut", "resonator", "--ideal"});
  ASSERT_GT(sim.pid, 0);
  const std::string first = sim.Read(true, 5000);
  ASSERT_NE(first.find('\n'), std::string::npos);
  const std::string path = first.substr(0, first.find('\n'));

  ChildProcess probe({VNAPROBE_PATH, "--port", path});
  ASSERT_GT(probe.pid, 0);
  const std::string out = probe.Read(false, 30000);
  ASSERT_EQ(probe.Wait(5000), 0) << out;
  EXPECT_NE(out.find("Instrument: Dovex Zarit, serial SIM-0001"), std::string::npos) << out;

  // The instrument's own sweep: 1 MHz to 1 GHz in 201 points. The last word is the imaginary part
  // of the wave through the resonator (series 5 ohm, Q 50 at 100 MHz) at 1 GHz; the first is the
  // incident wave, a quarter of the full scale of 2^30.
  const double w0 = 2 * std::numbers::pi * 100e6, w = 2 * std::numbers::pi * 1e9;
  // Q = ωL/R gives L = 50·5/ω0, and C resonates with L at 100 MHz. At 1 GHz the reactance is
  // 250·(10 − 0.1) = 2475 ohm, so S21 = 100/(105 + 2475j) has an imaginary part near −0.0403, and
  // the word comes to about −10.8 million.
  const double l = 50 * 5 / w0, c = 1 / (w0 * w0 * l);
  // A series impedance between two 50 ohm ports passes 2·50/(Z + 100) of the wave.
  const std::complex<double> s21 = 100.0 / (std::complex<double>(5, w * l - 1 / (w * c)) + 100.0);
  const long last = std::lround(s21.imag() * 0.25 * 1073741824.0);
  const std::string summary = LastLine(out);
  int traces = 0, points = 0;
  long firstWord = 0, lastWord = 0;
  ASSERT_EQ(std::sscanf(summary.c_str(), "traces=%d points=%d first=%ld last=%ld", &traces, &points, &firstWord,
                        &lastWord),
            4)
      << summary;
  EXPECT_EQ(traces, 1);
  EXPECT_EQ(points, 201);
  EXPECT_EQ(firstWord, 268435456);
  // Allows one count of difference from rounding.
  EXPECT_NEAR(lastWord, last, 1);
  EXPECT_LT(last, -10000) << "a word worth checking";
}

TEST(VnaProbeProgram, FindsTheSimulatorThroughItsDeviceTreeAndLoadsItsCalibration) {
  TempDir dir;
  ChildProcess sim({VNASIM_PATH, "--cal-files", "--sysfs", dir.Path()});
  ASSERT_GT(sim.pid, 0);
  const std::string first = sim.Read(true, 5000);
  ASSERT_NE(first.find('\n'), std::string::npos) << first;

  // The probe scans the tree the simulator wrote, as the program does when told where it is.
  setenv("TORVAN_SYSFS_ROOT", (dir.Path() + "/sys").c_str(), 1);
  setenv("TORVAN_DEV_ROOT", (dir.Path() + "/dev").c_str(), 1);
  ChildProcess probe({VNAPROBE_PATH, "--control", "--timeout", "30"});
  // Unset right after the launch: the child has already taken the variables, and later tests in
  // this process must not see them.
  unsetenv("TORVAN_SYSFS_ROOT");
  unsetenv("TORVAN_DEV_ROOT");
  ASSERT_GT(probe.pid, 0);
  const std::string out = probe.Read(false, 60000);
  ASSERT_EQ(probe.Wait(5000), 0) << out;
  for (const char* line : {"Status: 1 Initializing", "Status: 2 Loading", "Status: 3 Load Finished", "Status: 4 Idle"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(LastLine(out),
            "status=Idle files=20 detectors=2 sets=6 standards=18 FwAtLeast1_00=True FwAtLeast1_00_127=True "
            "PortCalHasPower=True");
}

TEST(VnaProbeProgram, SaysWhyWhenThereIsNoInstrument) {
  // The probe exits with 1 when the port cannot be opened, and with 2 when called without
  // arguments.
  ChildProcess probe({VNAPROBE_PATH, "--port", "/nonexistent/ttyACM9", "--timeout", "2"}, true);
  const std::string out = probe.Read(false, 10000);
  EXPECT_EQ(probe.Wait(5000), 1);
  EXPECT_NE(out.find("vnaprobe: cannot open /nonexistent/ttyACM9"), std::string::npos) << out;
  ChildProcess usage({VNAPROBE_PATH}, true);
  usage.Read(false, 5000);
  EXPECT_EQ(usage.Wait(5000), 2);
}

}  // namespace

namespace {

// The simulator's resonator: series 5 ohm, Q 50 at 100 MHz between the ports, in 50 ohm.
std::complex<double> ResonatorZ(double hz) {
  const double w0 = 2 * std::numbers::pi * 100e6, w = 2 * std::numbers::pi * hz;
  const double l = 50 * 5 / w0, c = 1 / (w0 * w0 * l);
  return {5, w * l - 1 / (w * c)};
}

TEST(VnaProbeProgram, MeasuresTheResonatorOverTheInstrumentsPortCalibration) {
  ChildProcess sim({VNASIM_PATH, "--cal-files", "--no-load-match", "--dut", "resonator"});
  ASSERT_GT(sim.pid, 0);
  const std::string first = sim.Read(true, 5000);
  ASSERT_NE(first.find('\n'), std::string::npos) << first;
  const std::string path = first.substr(0, first.find('\n'));

  ChildProcess probe({VNAPROBE_PATH, "--measure", "3", "--port", path, "--timeout", "30"});
  ASSERT_GT(probe.pid, 0);
  const std::string out = probe.Read(false, 60000);
  ASSERT_EQ(probe.Wait(5000), 0) << out;
  EXPECT_EQ(LastLine(out), "measured=101 testcase=3 portcal=True from=1000000 to=1000000000");

  std::istringstream in(out);
  std::string line;
  int rows = 0;
  double worst = 0;
  while (std::getline(in, line)) {
    double f = 0, v[8] = {};
    // Only lines with a frequency and four real-imaginary pairs count as data rows; the summary
    // and any other text are skipped.
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &f, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7]) != 9)
      continue;
    ++rows;
    // The same series-element formulas as above, S11 = Z/(Z + 100) and S21 = 100/(Z + 100); the
    // device is symmetric, so the four columns are expected to be S11, S21, S21, S11.
    const std::complex<double> z = ResonatorZ(f), s11 = z / (z + 100.0), s21 = 100.0 / (z + 100.0);
    const std::complex<double> expected[4] = {s11, s21, s21, s11};
    for (int k = 0; k < 4; ++k)
      worst = std::max(worst, std::abs(std::complex<double>(v[2 * k], v[2 * k + 1]) - expected[k]));
  }
  EXPECT_EQ(rows, 101);
  EXPECT_LT(worst, 1e-5);
}

TEST(VnaProbeProgram, MeasureTakesOnlyTheCasesItKnows) {
  // Case 5 is refused with exit code 2 and the usage text naming --measure N.
  ChildProcess probe({VNAPROBE_PATH, "--measure", "5"}, true);
  ASSERT_GT(probe.pid, 0);
  const std::string out = probe.Read(false, 5000);
  EXPECT_EQ(probe.Wait(5000), 2) << out;
  EXPECT_NE(out.find("--measure N"), std::string::npos) << out;
}

}  // namespace

namespace {

// The last word the probe reports for one sweep of the simulator on path.
long LastWord(const std::string& path) {
  ChildProcess probe({VNAPROBE_PATH, "--port", path});
  // Any failure (launch, exit code or an unparsable summary) gives -1, which no expectation here
  // matches, so it shows up as a mismatch.
  if (probe.pid <= 0) return -1;
  const std::string out = probe.Read(false, 30000);
  if (probe.Wait(5000) != 0) return -1;
  int traces = 0, points = 0;
  long first = 0, last = 0;
  if (std::sscanf(LastLine(out).c_str(), "traces=%d points=%d first=%ld last=%ld", &traces, &points, &first, &last) != 4)
    return -1;
  return last;
}

TEST(VnaSimProgram, ALineOnStandardInputChangesTheDeviceBetweenRuns) {
  // The simulator's standard input is a pipe of this test's.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  // The child takes this process's standard input when it starts, so stdin is the pipe's read end
  // only during the launch and is restored straight after. Closing fds[0] then leaves the
  // simulator as the pipe's only reader.
  ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
  ChildProcess sim({VNASIM_PATH, "--dut", "through", "--ideal"});
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(fds[0]);
  ASSERT_GT(sim.pid, 0);
  const std::string first = sim.Read(true, 5000);
  ASSERT_NE(first.find('\n'), std::string::npos);
  const std::string path = first.substr(0, first.find('\n'));

  // A flush through seen by ideal detectors: the transmitted wave's Q word at 1 GHz is 0.
  EXPECT_EQ(LastWord(path), 0);
  const std::string line = "dut resonator\n";
  ASSERT_EQ(write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  const double w0 = 2 * std::numbers::pi * 100e6, w = 2 * std::numbers::pi * 1e9;
  const double l = 50 * 5 / w0, c = 1 / (w0 * w0 * l);
  const std::complex<double> s21 = 100.0 / (std::complex<double>(5, w * l - 1 / (w * c)) + 100.0);
  // The line is taken within the simulator's next service round; the probe's connect takes longer.
  EXPECT_NEAR(LastWord(path), std::lround(s21.imag() * 0.25 * 1073741824.0), 1);
  // Closing the write end gives the simulator end of input.
  close(fds[1]);
}

}  // namespace
