/*
 * Keeps one measurement's port bias modes, detector switches and video filter, and binds eight
 * pointers to the sweep's parameters by name. It also saves and reads its "VNA" file block and
 * pushes its state to the instrument through the command object. References() and kParameterNames
 * share one order, so entry i of each belongs together, and InitSweepParameters relies on that.
 * Pushing needs a connected command object: UpdateSettings uploads the parameters and
 * UpdateChannelFunctions uploads the port words.
 */
#include "instrument/clsVNA.h"

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "instrument/clsVNACommand.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

// These names are in the same order as References(); InitSweepParameters pairs the two by index.
constexpr const char* kParameterNames[8] = {"VNA_FREQUENCY",  "GEN_POWER",     "BIAS_VOLTAGE",     "BIAS_CURRENT",
                                            "DET_SAMPLERATE", "DET_BANDWIDTH", "DET_ATTENUATION1", "DET_ATTENUATION2"};

// A missing word in a file line raises Subscript out of range, with ReadFromFile as the source,
// instead of indexing past the end.
const std::string& Word(const std::vector<std::string>& words, size_t i) {
  if (i >= words.size()) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNA.ReadFromFile");
  return words[i];
}

const char* BiasLetter(int32_t type) {
  switch (type) {
    case 0: return "X";
    case 1: return "G";
    case 2: return "V";
    default: return "";
  }
}

}  // namespace

clsVNA::clsVNA() : clsVNA(ProgramVnaCommand()) {}

clsVNA::clsVNA(std::shared_ptr<clsVNACommand> command) : m_command(std::move(command)) {
  Defaults();
  // The command object's I/O expander events are forwarded through this object's own
  // PCA9554Status, and the subscription is kept in m_pcaSub.
  if (m_command)
    m_pcaSub = m_command->PCA9554Status.Subscribe([this](int32_t handle, int32_t value) { PCA9554Status(handle, value); });
}

clsVNA::~clsVNA() = default;

void clsVNA::Defaults() {
  m_detectorState = {1, 1};
  m_biasType = {0, 0, 0};
  m_videoFilter = 3;
  VNACalMode = 0;
}

std::array<SweepParameterPtr*, 8> clsVNA::References() {
  return {&clsParamFrequency,  &clsParamPower,     &clsParamBiasVoltage,  &clsParamBiasCurrent,
          &clsParamSampleRate, &clsParamBandwidth, &clsParamAttenuation1, &clsParamAttenuation2};
}

void clsVNA::CopyFrom(const clsVNA* vna) {
  if (!vna) return;
  m_biasType = vna->m_biasType;
  m_detectorState = vna->m_detectorState;
  m_videoFilter = vna->m_videoFilter;
}

void clsVNA::SaveToFile(clsFile& file, const std::string& name, int32_t) const {
  using namespace modVNAFuncs;
  WriteBlockStart(file, "VNA", name);
  WriteLine(file, "VideoFilter " + DblToStr(static_cast<double>(m_videoFilter)));
  for (int k = 0; k < 3; ++k)
    WriteLine(file, "BiasType " + std::to_string(k + 1) + " " + std::to_string(m_biasType[static_cast<size_t>(k)]));
  WriteBlockEnd(file, "VNA");
}

std::string clsVNA::ReadFromFile(clsFile& file) {
  // The bindings are cleared and the defaults restored first, so a block that lacks a line leaves
  // that value at its default, not at the value from an earlier read.
  for (SweepParameterPtr* r : References()) r->reset();
  Defaults();
  std::string name;
  while (!file.EndOfFile()) {
    const std::string line = file.ReadLine();
    // The tests are substring checks tried in this order. A line that matches none of them goes to
    // SkipFileBlock, so a nested block is read past rather than parsed.
    if (line.find("VNA ") != std::string::npos) {
      const std::vector<std::string> words = Split(line, " ");
      if (words.size() >= 2) name = words[1];
    } else if (line.find("VideoFilter ") != std::string::npos) {
      const double v = StrToDbl(Word(Split(line, " "), 1));
      m_videoFilter = static_cast<float>(v);
    } else if (line.find("BiasType ") != std::string::npos) {
      const std::vector<std::string> words = Split(line, " ");
      const std::string& port = Word(words, 1);
      // Only the ports "1".."3" are taken, and '1' maps to index 0; for example "BiasType 3 2"
      // sets m_biasType[2] to 2. Any other port word is ignored.
      if (port == "1" || port == "2" || port == "3")
        m_biasType[static_cast<size_t>(port[0] - '1')] = CLng(StrToDbl(Word(words, 2)));
    } else if (line.find("!VNA") != std::string::npos) {
      break;
    } else {
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  return name;
}

void clsVNA::UpdateSettings() {
  if (!m_command) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNA.UpdateSettings");
  if (!m_command->Connected()) return;
  if (auto manager = m_command->VNASweepManager())
    for (SweepParameterPtr* r : References()) manager->UploadParameter(*r);
  // Channel 3 selects ports 1 and 2 (bits 1 and 2), and param1 1 asks for their current state.
  m_command->SendPacket(clsVNACommand::kCmdPortState, 1, 3, 1, 0, 0, {});
}

void clsVNA::UpdateChannelFunctions() {
  if (!m_command || !m_command->Connected()) return;
  auto port = [&](int16_t i) {
    auto p = m_command->VNAPort(i);
    if (!p) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNA.UpdateChannelFunctions");
    return p;
  };
  // Any non-zero detector state is sent as 1.
  port(0)->DetectorState = m_detectorState[0] != 0 ? 1 : 0;
  port(1)->DetectorState = m_detectorState[1] != 0 ? 1 : 0;
  // The generator and attenuation words get the keep marker, so the instrument retains its own
  // values. Only the detector and bias words come from this object.
  for (int16_t i = 0; i < 3; ++i) port(i)->GeneratorState = kKeepPortWord;
  for (int16_t i = 0; i < 2; ++i) port(i)->DetectorAttenuation = kKeepPortWord;
  for (int16_t i = 0; i < 3; ++i) port(i)->BiasState = m_biasType[static_cast<size_t>(i)];
  m_command->UploadPorts(false);
}

float clsVNA::Frequency() const {
  return clsParamFrequency ? static_cast<float>(clsParamFrequency->CurrentValue()) : 0.0f;
}
float clsVNA::Attenuation1() const {
  return clsParamAttenuation1 ? static_cast<float>(clsParamAttenuation1->CurrentValue()) : 0.0f;
}
float clsVNA::Attenuation2() const {
  return clsParamAttenuation2 ? static_cast<float>(clsParamAttenuation2->CurrentValue()) : 0.0f;
}

void clsVNA::SetBias(size_t port, int32_t v) {
  m_biasType[port] = v;
  Dirty(true);
}

int32_t clsVNA::DetectorState(int32_t index) const {
  if (index < 0 || index > 1) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNA.DetectorState");
  return m_detectorState[static_cast<size_t>(index)];
}

void clsVNA::SetDetectorState(int32_t index, int32_t value) {
  if (index < 0 || index > 1) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNA.DetectorState");
  m_detectorState[static_cast<size_t>(index)] = value;
}

void clsVNA::InitSweepParameters(const SweepPtr& val) {
  auto refs = References();
  // A null sweep sets every reference to null.
  for (size_t i = 0; i < refs.size(); ++i) *refs[i] = val ? val->AnyParameter(std::string_view(kParameterNames[i])) : nullptr;
}

void clsVNA::SetVideoFilter(float v) {
  if (v != m_videoFilter) m_videoFilter = v;
}

std::string clsVNA::BiasPortsString() const {
  return std::string("P1=") + BiasLetter(m_biasType[0]) + " P2=" + BiasLetter(m_biasType[1]) + " PG=" +
         BiasLetter(m_biasType[2]) + " ";
}
