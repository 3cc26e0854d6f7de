/*
 * Holds one measure-setup port: a measure mask for each generator position 0-3, a gender and a
 * connector name. SaveToFile writes them as a tagged block, and ReadFromFile reads that block back
 * line by line. AddToTree shows them in a tree, listing only nonzero masks.
 */
#include "measurement/clsVNAMeasureSetupPort.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "instrument/modVNA.h"
#include "measurement/BlockRead.h"

namespace {
constexpr const char* kTag = "VNAMeasureSetupPort";
constexpr const char* kSource = "clsVNAMeasureSetupPort.ReadFromFile";
// Index g names m_from[g]; ReadFromFile maps match indices 1-4 to the same slots.
constexpr const char* kFromKeys[4] = {"MeasureFromP0", "MeasureFromP1", "MeasureFromP2", "MeasureFromP3"};
}  // namespace

std::string clsVNAMeasureSetupPort::PortGenderString(int32_t Val) {
  switch (Val) {
    case 0: return "Female";
    case 1: return "Male";
    case 2: return "Neutral";
    default: return "";
  }
}

// The third parameter is ignored.
void clsVNAMeasureSetupPort::SaveToFile(clsFile& File, std::string_view Name, int32_t) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  for (int g = 0; g < 4; ++g) modVNAFuncs::WriteReal(File, kFromKeys[g], m_from[g]);
  modVNAFuncs::WriteInt(File, "PortGender", m_portGender);
  modVNAFuncs::WriteText(File, "PortConnector", m_portConnector);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNAMeasureSetupPort::ReadFromFile(clsFile& File) {
  // A port block never merges with earlier values; read aside so a bad line keeps them.
  clsVNAMeasureSetupPort r;
  std::string name;
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    const std::string word = BlockRead::WordAt(w, 1);
    try {
      // Lines that match none of the listed keys go to SkipFileBlock.
      const size_t k = BlockKeys::Match(line, {"VNAMeasureSetupPort ", "MeasureFromP0 ", "MeasureFromP1 ",
                                               "MeasureFromP2 ", "MeasureFromP3 ", "PortGender ",
                                               "PortConnector ", "!VNAMeasureSetupPort"});
      switch (k) {
        case 0:
          // The block name is the word after the tag, kept empty when the line has none.
          if (w.size() > 1) name = word;
          break;
        case 1:
        case 2:
        case 3:
        case 4: r.m_from[k - 1] = BlockRead::Long(word); break;
        case 5: r.m_portGender = CLng(std::string_view(word)); break;
        // The whole rest of the line: connector names such as "3.5 mm" hold blanks.
        case 6: r.m_portConnector = BlockRead::After(line, "PortConnector "); break;
        // The closing tag commits the values read; a file that ends without it commits them too.
        case 7:
          *this = r;
          return name;
        default: modVNAFuncs::SkipFileBlock(File, line); break;
      }
    } catch (const Error& e) {
      // Parse errors are rethrown with the failing line attached, before anything is committed.
      throw BlockRead::OnLine(e, kSource, line);
    }
  }
  *this = r;
  return name;
}

void clsVNAMeasureSetupPort::CopyFrom(const clsVNAMeasureSetupPort& Val) { *this = Val; }

ITreeSink::Node clsVNAMeasureSetupPort::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "MeasureSetupPort");
  Nodes.SetForeColor(n, BlockRead::kBlue);
  Nodes.AddChild(n, "Gender = " + PortGenderString(m_portGender));
  Nodes.AddChild(n, "Conn. = " + m_portConnector);
  for (int g = 0; g < 4; ++g)
    if (m_from[g] != 0) Nodes.AddChild(n, "From P" + std::to_string(g) + " = " + modVNA::CalFlagsString(m_from[g]));
  Nodes.SetExpanded(n, true);
  return n;
}
