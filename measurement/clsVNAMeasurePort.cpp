/*
 * Saves and reads a receiver path's block, which holds the measurement type, the connected port
 * and, optionally, the calibration set. The file also copies the path deep, shows it in the tree
 * and passes sweep data to the calibration set. ReadFromFile fills a copy and commits it at
 * "!VNAMeasurePort" or at the end of the file. Any Error raised while handling a line, including
 * one from the nested calibration-set read, is rethrown through BlockRead::OnLine with that line.
 */
#include "measurement/clsVNAMeasurePort.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "instrument/modVNA.h"
#include "measurement/BlockRead.h"

namespace {
constexpr const char* kTag = "VNAMeasurePort";
constexpr const char* kSource = "clsVNAMeasurePort.ReadFromFile";
}  // namespace

void clsVNAMeasurePort::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteReal(File, "MeasurementType", MeasurementType);
  modVNAFuncs::WriteReal(File, "ConnectPort", ConnectPort);
  // Only the bit of value 2 matters here: SaveOptions 3 writes the calibration set, 1 does not;
  // the set's block gets an empty name.
  if ((SaveOptions & 2) && CalSet) CalSet->SaveToFile(File, "", SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNAMeasurePort::ReadFromFile(clsFile& File) {
  // Read aside: a bad line leaves this port as it was.
  clsVNAMeasurePort r = *this;
  std::string name;
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    const std::string word = BlockRead::WordAt(w, 1);
    // The try spans the whole switch, so an error inside the nested calibration-set read is tagged
    // with the "VNACalSet" line that opened it.
    try {
      switch (BlockKeys::Match(line, {"VNAMeasurePort ", "MeasurementType ", "ConnectPort ", "VNACalSet ",
                                      "!VNAMeasurePort"})) {
        case 0: name = BlockRead::After(line, " "); break;
        case 1: r.MeasurementType = BlockRead::Long(word); break;
        case 2: r.ConnectPort = BlockRead::Long(word); break;
        case 3: {
          // Each calibration-set block gets a new object; a second one in the same port replaces
          // the first in the copy.
          auto cs = std::make_shared<clsVNACalSet>();
          cs->ReadFromFile(File);
          r.CalSet = cs;
          break;
        }
        case 4:
          *this = r;
          return name;
        default: modVNAFuncs::SkipFileBlock(File, line); break;
      }
    } catch (const Error& e) {
      throw BlockRead::OnLine(e, kSource, line);
    }
  }
  *this = r;
  return name;
}

void clsVNAMeasurePort::CopyFrom(const clsVNAMeasurePort& Val) {
  MeasurementType = Val.MeasurementType;
  ConnectPort = Val.ConnectPort;
  // A null set stays null; otherwise a new object is made, so the two ports never share a
  // calibration set after copying.
  if (!Val.CalSet) {
    CalSet = nullptr;
  } else {
    auto cs = std::make_shared<clsVNACalSet>();
    cs->CopyFrom(Val.CalSet.get());
    CalSet = cs;
  }
}

ITreeSink::Node clsVNAMeasurePort::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "MeasurePort");
  Nodes.SetForeColor(n, BlockRead::kBlue);
  Nodes.AddChild(n, "ConnectPort = " + std::to_string(ConnectPort));
  Nodes.AddChild(n, "MeasurementType = " + modVNA::CalFlagsString(MeasurementType));
  if (CalSet) CalSet->AddToTree(Nodes, n);
  // Expanded only when the path carries data, that is when its type is nonzero.
  Nodes.SetExpanded(n, MeasurementType != 0);
  return n;
}

void clsVNAMeasurePort::Reset() {
  MeasurementType = 0;
  ConnectPort = 0;
  CalSet = nullptr;
}

void clsVNAMeasurePort::HandleData(const clsVNAData::Ptr& Data) const {
  // The type goes to the set as stored, with no check of its value.
  if (CalSet) CalSet->SetData(MeasurementType, Data);
}
