/*
 * Saves a measure cycle to a text block and reads it back. A cycle is a generator port plus two
 * receiver paths. The file also builds the cycle's tree node and routes incoming sweep data to the
 * two paths. SaveToFile writes GeneratorPort and then the P1 and P2 port blocks. ReadFromFile
 * fills a copy, hands each nested port block to MeasureP1 or MeasureP2 by its name, and commits
 * the copy at the closing line or at the end of the file. The Handle methods pass Data1 to path 1
 * and Data2 to path 2; the IQ variants go through IQInto.
 */
#include "measurement/clsVNAMeasureCycle.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "measurement/BlockRead.h"

namespace {
constexpr const char* kTag = "VNAMeasureCycle";
constexpr const char* kSource = "clsVNAMeasureCycle.ReadFromFile";

// Non-transmission paths return quietly, so callers can pass both paths' data without checking.
// Only a transmission path with no calibration set raises.
void IQInto(const clsVNAMeasurePort& port, const clsVNAData::Ptr& data, bool isolation) {
  if (port.MeasurementType != VNAMeasType::Transmission) return;
  if (!port.CalSet) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNAMeasureCycle.HandleIQData");
  if (isolation)
    port.CalSet->SetCalIQIsolation(data);
  else
    port.CalSet->SetCalIQ(data);
}
}  // namespace

void clsVNAMeasureCycle::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteReal(File, "GeneratorPort", GeneratorPort);
  MeasureP1.SaveToFile(File, "P1", SaveOptions);
  MeasureP2.SaveToFile(File, "P2", SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNAMeasureCycle::ReadFromFile(clsFile& File) {
  // Work on a copy: a bad GeneratorPort value throws before this cycle changes.
  clsVNAMeasureCycle r = *this;
  std::string name, portName;
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    const std::string word = BlockRead::WordAt(w, 1);
    // The cases follow the order of the key list; any other line is skipped as a whole block.
    switch (BlockKeys::Match(line, {"VNAMeasureCycle ", "GeneratorPort ", "VNAMeasurePort ", "!VNAMeasureCycle"})) {
      // An opening line met inside the body supplies the name that is returned.
      case 0: name = BlockRead::After(line, " "); break;
      case 1:
        try {
          r.GeneratorPort = BlockRead::Long(word);
        } catch (const Error& e) {
          throw BlockRead::OnLine(e, kSource, line);
        }
        break;
      case 2:
        // A port line with no name keeps the previous port name, so a bare "VNAMeasurePort" after
        // a "P1" block reads into P1 again.
        if (w.size() > 1) portName = word;
        if (portName == "P1")
          r.MeasureP1.ReadFromFile(File);
        else if (portName == "P2")
          r.MeasureP2.ReadFromFile(File);
        else
          modVNAFuncs::SkipFileBlock(File, line);
        break;
      // The closing line commits everything read so far.
      case 3:
        *this = r;
        return name;
      default: modVNAFuncs::SkipFileBlock(File, line); break;
    }
  }
  *this = r;
  // Reaching the end of the file without a closing line also commits the copy.
  return name;
}

// Deep copy: each path gets its own copy of the other cycle's calibration set.
void clsVNAMeasureCycle::CopyFrom(const clsVNAMeasureCycle& Val) {
  GeneratorPort = Val.GeneratorPort;
  MeasureP1.CopyFrom(Val.MeasureP1);
  MeasureP2.CopyFrom(Val.MeasureP2);
}

// Children are the generator port line, then each path's subtree with " P1" or " P2" appended to
// its caption.
ITreeSink::Node clsVNAMeasureCycle::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "MeasureCycle");
  Nodes.SetForeColor(n, BlockRead::kBlue);
  Nodes.AddChild(n, "GeneratorPort = " + std::to_string(GeneratorPort));
  Nodes.AppendText(MeasureP1.AddToTree(Nodes, n), " P1");
  Nodes.AppendText(MeasureP2.AddToTree(Nodes, n), " P2");
  Nodes.SetExpanded(n, true);
  return n;
}

void clsVNAMeasureCycle::Reset() {
  GeneratorPort = 0;
  MeasureP1.Reset();
  MeasureP2.Reset();
}

void clsVNAMeasureCycle::HandleIQIsolationData(const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const {
  IQInto(MeasureP1, Data1, true);
  IQInto(MeasureP2, Data2, true);
}

void clsVNAMeasureCycle::HandleIQData(const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const {
  IQInto(MeasureP1, Data1, false);
  IQInto(MeasureP2, Data2, false);
}

void clsVNAMeasureCycle::HandleData(const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const {
  MeasureP1.HandleData(Data1);
  MeasureP2.HandleData(Data2);
}
