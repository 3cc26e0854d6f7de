// vnaprobe: connects to an instrument (or the simulator) on a serial device path, prints who it
// is, runs one sweep and prints, as its last line, what came back:
//   traces=<count> points=<points of the first trace> first=<first sample> last=<last sample>
// With --control it connects through the program's own connection state machine instead, prints
// every status change and, as its last line, the final status, the calibration files loaded, the
// port calibration's sets and standards and the firmware flags; it succeeds once "Idle" is reached.
// With --measure N it connects the same way, then measures test case N (0: port 1 reflection,
// 3: both ports both ways) over the instrument's port calibration alone (the measurement's own
// calibration off) and prints a line per point, "f S11re S11im S21re S21im S12re S12im S22re
// S22im" (0 for what the case does not measure), and as its last line
//   measured=<points> testcase=<N> portcal=<True|False> from=<Hz> to=<Hz>
// Exits 0 on success, 1 with a message on standard error when anything fails, 2 on bad usage.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calibration/clsVNADetectorCalibration.h"
#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "foundation/AppHooks.h"
#include "foundation/clsOptions.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASweep.h"
#include "link/clsTransport.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNADataSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

namespace {

// Message boxes go to standard error; the probe fails once an error report (a box with the stop
// icon) was shown.
class ProbeHooks : public IAppHooks {
 public:
  // Every message box is answered at once with DefaultAnswer, so nothing waits for a user. Only
  // boxes whose icon bits (buttons & 0x70) equal MsgBox::Critical raise reports, and RunUntil
  // gives up as soon as reports is above zero.
  int32_t ShowMessage(const std::string& prompt, int32_t buttons, const std::string&) override {
    std::fprintf(stderr, "vnaprobe: %s\n", prompt.c_str());
    if ((buttons & 0x70) == MsgBox::Critical) ++reports;
    return DefaultAnswer(buttons);
  }
  void AppendDebugText(const std::string& text) override {
    // Debug text goes to standard error and only with --verbose, so standard output carries only
    // the probe's own lines.
    if (verbose) std::fprintf(stderr, "%s\n", text.c_str());
  }
  int reports = 0;
  bool verbose = false;
};

void Usage() {
  std::fprintf(stderr,
               "usage: vnaprobe --port PATH [--points N] [--timeout SECONDS] [--verbose]\n"
               "       vnaprobe --control [--port PATH] [--timeout SECONDS] [--verbose]\n"
               "       vnaprobe --measure N [--port PATH] [--points N] [--timeout SECONDS] [--verbose]\n"
               "  --port PATH      the instrument's serial device (/dev/ttyACM0, or the simulator's terminal)\n"
               "  --control        connect and load as the program does; without --port the first\n"
               "                   instrument the device scan finds\n"
               "  --points N       sweep N points over the frequency range (2 to 32768); without it the\n"
               "                   instrument's own frequency sweep runs\n"
               "  --measure N      connect as --control does and measure test case N (0 or 3) over the\n"
               "                   instrument's port calibration, --points points (101) over its range\n"
               "  --timeout S      longest wait for each step, seconds (10)\n"
               "  --verbose        the program's debug log on standard error\n");
}

// Parses base 10 and succeeds only when at least one digit was read and nothing follows: "12"
// passes, "12x" and "" fail. Range checks are left to the caller.
bool Number(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

// Always returns 1, the failure exit code, so callers can hand Fail(...) straight back as their
// result.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vnaprobe: %s\n", message.c_str());
  return 1;
}

// Runs the loop until done holds, the time is up or an error was reported.
bool RunUntil(IEventLoop& loop, const ProbeHooks& hooks, double seconds, const std::function<bool()>& done) {
  // done is tested before the report and time checks, so a condition already met succeeds even
  // after an error report. The deadline is on the loop's clock; each round runs pending events and
  // then sleeps 200 microseconds so the poll does not spin.
  const double until = loop.Seconds() + seconds;
  while (!done()) {
    if (hooks.reports > 0 || loop.Seconds() >= until) return false;
    loop.DoEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Builds a one-parameter sweep from GetCopy of the instrument's VNA_FREQUENCY parameter, spanning
// its whole MinValue to MaxValue range. N points need N - 1 steps, so 101 points gives 100 steps.
// Returns null when the instrument has no such parameter.
SweepPtr ProbeSweep(clsVNASweepManager& manager, int32_t points) {
  auto frequency = manager.Parameter(std::string_view("VNA_FREQUENCY"));
  if (!frequency) return nullptr;
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "ProbeSweep";
  auto f = frequency->GetCopy();
  f->SetStartValue(frequency->MinValue);
  f->SetStopValue(frequency->MaxValue);
  f->SetSteps(points - 1);
  sweep->AddChildParameter(f);
  return sweep;
}

const char* Bool(bool v) { return v ? "True" : "False"; }

// Connects through MainVNAControl and reports what it loaded.
int RunControl(IEventLoop& loop, ProbeHooks& hooks, const std::string& path, double timeout) {
  // Brings up the program's shared link. With a path the transport is pointed at it; otherwise
  // GetComportNumber must find a device, 0 meaning none. The local subscription handles live
  // through the whole call, then Connect starts the state machine and RunUntil waits for status 4,
  // which the messages treat as Idle.
  InitVnaLink();
  if (!path.empty()) MainTransport->SetDevicePath(path);
  else if (GetComportNumber() == 0) return Fail("no instrument found");
  clsVNAControl& control = *MainVNAControl;
  auto statusSub = control.SystemStatusEvent.Subscribe([](int32_t status) {
    std::printf("Status: %d %s\n", status, clsVNAControl::SystemStatusText(status).c_str());
    std::fflush(stdout);
  });
  // Nothing but the load reads the calibration files here.
  int32_t filesLoaded = 0;
  // Only events whose action has none of the bits in 0xFFFF8000 count, and each such event naming
  // one of LoadFileNames adds one, so a file reported in several events counts several times.
  auto fileSub = MainVNACommand->FileIO.Subscribe(
      [&](const std::string& name, int32_t action, int32_t, int32_t, int32_t, const std::vector<uint8_t>&) {
        if ((static_cast<uint32_t>(action) & 0xFFFF8000u) != 0) return;
        for (const auto& n : clsVNAControl::LoadFileNames())
          if (n == name) ++filesLoaded;
      });
  bool portFailed = false;
  auto portSub = MainVNACommand->PortError.Subscribe(
      [&](int32_t, const std::string& source, const std::string& text) {
        std::fprintf(stderr, "vnaprobe: %s: %s\n", source.c_str(), text.c_str());
        portFailed = true;
      });
  control.Connect();
  // A port error also ends the wait, so this result alone does not mean success; the status is
  // read again below.
  const bool idle = RunUntil(loop, hooks, timeout, [&] { return control.SystemStatus() == 4 || portFailed; });
  int32_t sets = 0, standards = 0;
  if (PortCalDataSet)
    for (const auto& set : PortCalDataSet->CalSets()) {
      // Each calibration set counts once toward sets; standards counts, per set, each of six data
      // kinds that holds data, so one set adds 0 to 6.
      ++sets;
      for (int32_t kind : {4, 8, 16, 32, 64, 128})
        if (set->Data(kind)) ++standards;
    }
  // detectors is 0, 1 or 2: one for each of DetCalA and DetCalB that is set.
  std::printf("status=%s files=%d detectors=%d sets=%d standards=%d FwAtLeast1_00=%s FwAtLeast1_00_127=%s "
              "PortCalHasPower=%s\n",
              clsVNAControl::SystemStatusText(control.SystemStatus()).c_str(), filesLoaded,
              (DetCalA ? 1 : 0) + (DetCalB ? 1 : 0), sets, standards, Bool(FwAtLeast1_00), Bool(FwAtLeast1_00_127),
              Bool(PortCalHasPower));
  std::fflush(stdout);
  // Success needs the wait to have ended without timeout or report, no port error, and status 4
  // still holding when read here.
  const bool ok = idle && !portFailed && control.SystemStatus() == 4;
  // The status subscription is dropped before Disconnect, so nothing the status event reports
  // during Disconnect is printed after the result line.
  statusSub.Reset();
  control.Disconnect();
  ReleaseVnaLink();
  // The message names the first cause found: a port error, then an error report, otherwise the
  // timeout or a status other than 4.
  if (!ok) return Fail(portFailed ? "cannot open the instrument's port" : hooks.reports ? "the instrument reported an error" : "the instrument did not reach Idle");
  return 0;
}

// Connects as RunControl does, then one measurement sweep of test case testCase over the port
// calibration's frequency range, corrected by the port calibration alone.
int RunMeasure(IEventLoop& loop, ProbeHooks& hooks, const std::string& path, double timeout, int16_t testCase,
               int32_t points) {
  // Connects exactly as RunControl does, builds a sweep over calibration set 1's frequency range,
  // runs one measurement and prints its points column by column.
  InitVnaLink();
  if (!path.empty()) MainTransport->SetDevicePath(path);
  else if (GetComportNumber() == 0) return Fail("no instrument found");
  clsVNAControl& control = *MainVNAControl;
  auto command = MainVNACommand;
  bool portFailed = false;
  auto portSub = command->PortError.Subscribe([&](int32_t, const std::string& source, const std::string& text) {
    std::fprintf(stderr, "vnaprobe: %s: %s\n", source.c_str(), text.c_str());
    portFailed = true;
  });
  // Every exit after Connect goes through finish, which disconnects, releases the shared link and
  // passes rc through, so finish(Fail(...)) still yields 1.
  auto finish = [&](int rc) {
    control.Disconnect();
    ReleaseVnaLink();
    return rc;
  };
  control.Connect();
  // RunUntil returns true when a port error ends the wait, so portFailed is tested again.
  if (!RunUntil(loop, hooks, timeout, [&] { return control.SystemStatus() == 4 || portFailed; }) || portFailed)
    return finish(Fail(portFailed ? "cannot open the instrument's port" : "the instrument did not reach Idle"));
  // Calibration set 1 must hold an open standard; its frequency data is the grid whose first and
  // last points bound the sweep.
  if (!PortCalDataSet || PortCalDataSet->CalSets().Count() == 0 || !PortCalDataSet->CalSet(1)->CalOpen())
    return finish(Fail("the instrument holds no port calibration"));
  const std::vector<double> grid = PortCalDataSet->CalSet(1)->CalOpen()->FData();
  if (grid.size() < 2) return finish(Fail("the instrument's port calibration has no frequency range"));

  const auto manager = command->VNASweepManager();
  const auto frequency = manager->Parameter(std::string_view("VNA_FREQUENCY"));
  const auto genPort = manager->Parameter(std::string_view("VNA_GENPORT"));
  if (!frequency || !genPort) return finish(Fail("the instrument lacks its frequency or generator-port parameter"));
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "ProbeMeasure";
  auto f = frequency->GetCopy();
  // The grid ends become the normalized start and stop; points - 1 steps give points frequencies,
  // 101 by default.
  f->SetNormStartValue(grid.front());
  f->SetNormStopValue(grid.back());
  f->SetSteps(points - 1);
  sweep->AddChildParameter(f);
  sweep->AddToFixedParameterList(genPort->GetCopy());

  clsVNAMeasurement m(command);
  m.MeasureSetup()->SetTestCase(testCase);
  // With the measurement's own calibration off, only the port calibration set up next corrects the
  // data; SetupPortCalibration's result is what the last line prints as portcal.
  m.SetUseCalibration(false);
  m.AssignSweep(sweep);
  const bool portCal = m.SetupPortCalibration();
  m.RunSweepOnce();
  // MeasureState 0 right after RunSweepOnce means no sweep began; otherwise the wait below lasts
  // until the state falls back to 0.
  if (m.MeasureState() == 0) return finish(Fail("the sweep did not start"));
  if (!RunUntil(loop, hooks, timeout, [&] { return m.MeasureState() == 0; }))
    return finish(Fail(hooks.reports ? "the instrument reported an error during the sweep" : "the sweep did not complete"));

  const clsVNADataSet& ds = *m.MeasureSetups().Item(1)->DataSet();
  auto reflection = [](const clsVNACalSet::Ptr& set) {
    return set && set->ReturnData() ? set->ReturnData()->Sxx() : nullptr;
  };
  auto transmission = [](const clsVNACalSet::Ptr& set) {
    return set && set->ThroughData() ? set->ThroughData()->Sxy() : nullptr;
  };
  // The order matches the output columns S11, S21, S12, S22; a path whose set or data is missing
  // gives a null pointer and prints as zeros.
  const clsIQData::Ptr s[4] = {reflection(ds.CalS11()), transmission(ds.CalS21()), transmission(ds.CalS12()),
                               reflection(ds.CalS22())};
  const clsVNACalSet::Ptr first = ds.CalSet(1);
  if (!first || !(first->ReturnData() || first->ThroughData())) return finish(Fail("the sweep delivered no data"));
  // The frequency column comes from calibration set 1, from its reflection data when present and
  // from its transmission data otherwise.
  const std::vector<double> fs = (first->ReturnData() ? first->ReturnData() : first->ThroughData())->FData();
  for (size_t k = 0; k < fs.size(); ++k) {
    std::printf("%.0f", fs[k]);
    for (const clsIQData::Ptr& d : s) {
      // Each point checks the trace's own size, so a trace shorter than the frequency list prints
      // zeros past its end.
      const bool has = d && static_cast<size_t>(d->Size()) > k;
      std::printf(" %.9g %.9g", has ? d->IValue(static_cast<int32_t>(k)) : 0.0,
                  has ? d->QValue(static_cast<int32_t>(k)) : 0.0);
    }
    std::printf("\n");
  }
  // from and to print 0 when no frequencies came back.
  std::printf("measured=%d testcase=%d portcal=%s from=%.0f to=%.0f\n", static_cast<int>(fs.size()), testCase,
              Bool(portCal), fs.empty() ? 0.0 : fs.front(), fs.empty() ? 0.0 : fs.back());
  std::fflush(stdout);
  return finish(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  // points 0 means not given: --measure then uses 101 points and the plain probe runs the
  // instrument's own frequency sweep.
  long points = 0, timeout = 10;
  bool verbose = false, control = false;
  long measure = -1;
  // A flag that needs a value consumes it only when the value parses and is in range; anything
  // else, such as --points 1 or --measure 2, prints usage and exits 2. A repeated flag keeps its
  // last value.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      path = argv[++i];
    } else if (arg == "--points" && hasValue && Number(argv[i + 1], points) && points >= 2 && points <= 32768) {
      ++i;
    } else if (arg == "--timeout" && hasValue && Number(argv[i + 1], timeout) && timeout > 0) {
      ++i;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--control") {
      control = true;
    } else if (arg == "--measure" && hasValue && Number(argv[i + 1], measure) && (measure == 0 || measure == 3)) {
      ++i;
    } else {
      Usage();
      return 2;
    }
  }
  // Plain mode needs a path; --control and --measure can fall back to the device scan.
  if (path.empty() && !control && measure < 0) {
    Usage();
    return 2;
  }

  // A real-clock loop is installed for the scope of main, and the hooks and options are set before
  // any of the program's code runs.
  PlainEventLoop loop(PlainEventLoop::Clock::Real);
  ScopedEventLoop scope(loop);
  ProbeHooks hooks;
  hooks.verbose = verbose;
  SetAppHooks(&hooks);
  AppOptions = std::make_shared<clsOptions>();
  AppOptions->DebugMode = verbose;
  InitDecimalSeparator();

  int rc = 0;
  // --measure takes precedence over --control. An Error thrown from the program becomes exit 1 and
  // the shared link is released, since the throw skips the function's own release.
  if (measure >= 0) {
    try {
      rc = RunMeasure(loop, hooks, path, static_cast<double>(timeout), static_cast<int16_t>(measure),
                      points > 0 ? static_cast<int32_t>(points) : 101);
    } catch (const Error& e) {
      rc = Fail(e.Source + ": " + e.Description);
      ReleaseVnaLink();
    }
  } else if (control) {
    try {
      rc = RunControl(loop, hooks, path, static_cast<double>(timeout));
    } catch (const Error& e) {
      rc = Fail(e.Source + ": " + e.Description);
      ReleaseVnaLink();
    }
  } else {
    // Plain mode builds its own transport and command object on the loop instead of the shared
    // link.
    auto transport = std::make_shared<clsTransport>(loop);
    transport->SetDevicePath(path);
    auto command = std::make_shared<clsVNACommand>(loop);
    command->InitTransport(transport);
    bool lost = false;
    // lost turns true at the first Connect(false) and stays true.
    command->Connect.Connect([&](bool up) { lost = lost || !up; });
    std::vector<TracePtr> traces;
    SweepPtr probe;
    // Only traces of the probe sweep that carry points are kept, matched by sweep name; probe is
    // null until the sweep is chosen, so traces arriving before that are dropped.
    command->SweepTrace.Connect([&](const SweepPtr& s, const TracePtr& t) {
      if (s && probe && s->Name == probe->Name && t && t->NrPoints > 0) traces.push_back(t);
    });

    auto run = [&]() -> int {
      if (!transport->Connect())
        return Fail("cannot open " + path + ": " + transport->LastErrorSource() + ": " + transport->LastErrorMessage());
      // Ready means connected with loading finished; lost also ends the wait and is checked right
      // after.
      if (!RunUntil(loop, hooks, static_cast<double>(timeout), [&] {
            return lost || (command->Connected() && !command->LoadingVNA());
          }))
        return Fail(hooks.reports ? "the instrument reported an error while loading" : "no answer from the instrument on " + path);
      if (lost) return Fail("the link to the instrument went down while loading");

      const clsVNASystem& s = *command->VNASystem();
      std::printf("Instrument: %s %s, serial %s\n", s.Vendor.c_str(), s.Product.c_str(), s.Serial.c_str());
      // FwMajor is masked to its low seven bits and the minor number gets two digits, so 1, 2 and
      // 127 print as 1.02.127.
      std::printf("Firmware: %d.%02d.%d%s\n", s.FwMajor & 0x7F, s.FwMinor, s.FwBuild, s.IsBootloader() ? " (bootloader)" : "");
      std::printf("Hardware: version %d, device type %d, ports 0x%X\n", s.HardwareVersion, s.DeviceType, s.HwoPORT_A);
      std::printf("USB: %s:%s %s\n", HexStr(s.UsbVendorID, 4).c_str(), HexStr(s.UsbProductID, 4).c_str(),
                  s.UsbProduct.c_str());
      auto manager = command->VNASweepManager();
      std::printf("Parameters: %d, sweeps: %d\n", manager->ParameterList().Count(), manager->SweepList().Count());
      std::fflush(stdout);
      if (s.IsBootloader()) return Fail("the instrument runs its bootloader: no sweep");

      // With --points a custom sweep is uploaded before it runs; otherwise the instrument's
      // frequency sweep runs, and it must have a sweep parameter.
      if (points > 0) {
        probe = ProbeSweep(*manager, static_cast<int32_t>(points));
        if (!probe) return Fail("the instrument has no frequency parameter");
        manager->UploadSweep(probe);
      } else {
        probe = manager->FrequencySweep();
        if (!probe || !probe->SweepParam()) return Fail("the instrument has no frequency sweep");
      }
      // The sweep counts as done once as many traces arrived as the sweep reports, so 2 expected
      // traces end the wait at the second.
      const int32_t expected = probe->NumberOfTraces();
      manager->RunSweepOnce(probe);
      if (!RunUntil(loop, hooks, static_cast<double>(timeout),
                    [&] { return lost || static_cast<int32_t>(traces.size()) >= expected; }))
        return Fail(hooks.reports ? "the instrument reported an error during the sweep"
                                  : "the sweep did not complete: " + std::to_string(traces.size()) + " of " +
                                        std::to_string(expected) + " traces");
      if (lost) return Fail("the link to the instrument went down during the sweep");

      // first is the first trace's first sample and last is the last trace's final sample, as
      // printed below.
      const auto& first = traces.front()->Samples();
      const auto& last = traces.back()->Samples();
      if (first.empty() || last.empty()) return Fail("the traces carry no samples");
      std::printf("traces=%d points=%d first=%d last=%d\n", static_cast<int>(traces.size()), traces.front()->NrPoints,
                  first.front(), last.back());
      return 0;
    };
    try {
      rc = run();
    } catch (const Error& e) {
      rc = Fail(e.Source + ": " + e.Description);
    }
    // Errors from Disconnect are swallowed so the result of run stands as the exit code.
    try {
      transport->Disconnect();
    } catch (...) {
    }
  }
  // The globals are cleared last, after every path above has finished with them.
  AppOptions.reset();
  SetAppHooks(nullptr);
  return rc;
}
