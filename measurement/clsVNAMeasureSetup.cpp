// The measure setup's structure, copies, diagnostic tree and "VNAMeasureSetup" block.
#include "measurement/clsVNAMeasureSetup.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "measurement/BlockRead.h"
#include "platform/Numeric.h"

namespace {
constexpr const char* kTag = "VNAMeasureSetup";
constexpr const char* kSource = "clsVNAMeasureSetup.ReadFromFile";
}  // namespace

// Every part exists from construction on; CopyFrom, ReadFromFile and AddToTree dereference the
// port pointers without a check.
clsVNAMeasureSetup::clsVNAMeasureSetup()
    : m_p1(std::make_shared<clsVNAMeasureSetupPort>()),
      m_p2(std::make_shared<clsVNAMeasureSetupPort>()),
      m_p3(std::make_shared<clsVNAMeasureSetupPort>()),
      m_measureSet(std::make_shared<clsVNAMeasureSet>()),
      m_dataSet(std::make_shared<clsVNADataSet>()) {}

void clsVNAMeasureSetup::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteReal(File, "TestCase", m_testCase);
  modVNAFuncs::WriteText(File, "TraceName", m_traceName);
  modVNAFuncs::WriteBool(File, "DualCalkit", m_dualCalkit);
  if (m_p1) m_p1->SaveToFile(File, "P1", SaveOptions);
  if (m_p2) m_p2->SaveToFile(File, "P2", SaveOptions);
  if (m_p3) m_p3->SaveToFile(File, "P3", SaveOptions);
  // Bit 2 is cleared for the measure sets so that calibration data are written only once, inside
  // the data set; e.g. SaveOptions 3 becomes 1.
  const int32_t setOptions = SaveOptions & ~2;
  if (m_measureSet) m_measureSet->SaveToFile(File, "MeasureSet", setOptions);
  // The calibration measure sets are written in step order under the one name "CalSet"; case 5
  // appends them back in the order read.
  for (const auto& s : m_calMeasureSets) s->SaveToFile(File, "CalSet", setOptions);
  if (m_dataSet) m_dataSet->SaveToFile(File, "DataSet", SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNAMeasureSetup::ReadFromFile(clsFile& File) {
  // Everything is read aside and taken over at the closing line.
  std::string name, traceName = m_traceName;
  // Defaults to 14, not to the current m_testCase, so a block without a "TestCase" line yields 14.
  // The trace name and DualCalkit fall back to the current values instead.
  int16_t testCase = 14;
  bool dual = m_dualCalkit;
  // Copies of the ports are read aside; they are copied into the existing port objects only at the
  // closing line.
  clsVNAMeasureSetupPort ports[3] = {*m_p1, *m_p2, *m_p3};
  clsVNAMeasureSet::Ptr measureSet;
  MeasureSetCollection calSets;
  // A fresh data set: a block without a "VNADataSet" ends with an empty one, apart from any legacy
  // sets.
  auto dataSet = std::make_shared<clsVNADataSet>();
  bool legacySets = false;
  for (;;) {
    // Unlike the nested readers, the end of the file raises here, and nothing is taken over.
    if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    const std::string word = BlockRead::WordAt(w, 1);
    try {
      switch (BlockKeys::Match(line, {"VNAMeasureSetup ", "TestCase ", "TraceName ", "DualCalkit ",
                                      "VNAMeasureSetupPort ", "VNAMeasureSet ", "VNACalSet ", "VNADataSet ",
                                      "!VNAMeasureSetup"})) {
        case 0:
          // Only the second word is taken as the name, unlike the nested readers, which take the
          // rest of the line.
          if (w.size() > 1) name = word;
          break;
        case 1: testCase = BlockRead::Int(word); break;
        // The whole rest of the line: trace names hold blanks ("S21 (Pwr=-10)").
        case 2: traceName = BlockRead::After(line, "TraceName "); break;
        case 3:
          if (w.size() > 1) dual = CBool(word);
          break;
        case 4:
          if (word == "P1")
            ports[0].ReadFromFile(File);
          else if (word == "P2")
            ports[1].ReadFromFile(File);
          else if (word == "P3")
            ports[2].ReadFromFile(File);
          else
            modVNAFuncs::SkipFileBlock(File, line);
          break;
        case 5: {
          auto s = std::make_shared<clsVNAMeasureSet>();
          // Every measure-set block is read; one with another name is read and dropped, and a
          // second "MeasureSet" replaces the first.
          s->ReadFromFile(File);
          if (word == "MeasureSet")
            measureSet = s;
          else if (word == "CalSet")
            calSets.Add(s);
          break;
        }
        case 6: {
          // Older files kept the calibration sets in the setup itself.
          auto cs = std::make_shared<clsVNACalSet>();
          cs->ReadFromFile(File);
          // A set with an empty key is always added; a keyed set whose key is already present is
          // dropped, so the first one wins.
          if (cs->Key.empty() || !dataSet->CalSets().Exists(cs->Key)) dataSet->CalSets().Add(cs, cs->Key);
          legacySets = true;
          break;
        }
        // Reads into the same data set that legacy blocks fill, so both kinds of set end up
        // together whatever their order in the file.
        case 7: dataSet->ReadFromFile(File); break;
        // The commit order matters: the data set is assigned before linking, legacy sets are set
        // up after linking, and the port cycles are rebuilt last. Update is not raised here.
        case 8: {
          m_traceName = traceName;
          m_testCase = testCase;
          m_dualCalkit = dual;
          m_p1->CopyFrom(ports[0]);
          m_p2->CopyFrom(ports[1]);
          m_p3->CopyFrom(ports[2]);
          m_measureSet = measureSet ? measureSet : std::make_shared<clsVNAMeasureSet>();
          m_calMeasureSets = std::move(calSets);
          m_dataSet = dataSet;
          LinkCalSets(*m_dataSet);
          if (legacySets) m_dataSet->SetupCalSets();
          SetupAllPortCycles();
          return name;
        }
        default: modVNAFuncs::SkipFileBlock(File, line); break;
      }
    } catch (const Error& e) {
      throw BlockRead::OnLine(e, kSource, line);
    }
  }
}

void clsVNAMeasureSetup::CopyFrom(const clsVNAMeasureSetup& Val) {
  // Copying onto itself returns before anything is replaced and before Update is raised.
  if (&Val == this) return;
  FStart = Val.FStart;
  FStop = Val.FStop;
  FSteps = Val.FSteps;
  FList = Val.FList;
  m_testCase = Val.m_testCase;
  m_dualCalkit = Val.m_dualCalkit;
  m_traceName = Val.m_traceName;
  m_p1->CopyFrom(*Val.m_p1);
  m_p2->CopyFrom(*Val.m_p2);
  m_p3->CopyFrom(*Val.m_p3);
  // New copies are made, so the two setups never share measure or data sets; a null set in Val
  // becomes an empty one.
  m_measureSet = Val.m_measureSet ? Val.m_measureSet->GetCopy() : std::make_shared<clsVNAMeasureSet>();
  MeasureSetCollection sets;
  for (const auto& s : Val.m_calMeasureSets) sets.Add(s->GetCopy());
  m_calMeasureSets = std::move(sets);
  m_dataSet = Val.m_dataSet ? Val.m_dataSet->GetCopy() : std::make_shared<clsVNADataSet>();
  // The paths are linked to the copied data set, then the port cycles are rebuilt. Update comes
  // last, so handlers see the finished setup.
  LinkCalSets(*m_dataSet);
  SetupAllPortCycles();
  Update();
}

clsVNAMeasureSetup::Ptr clsVNAMeasureSetup::GetCopy() const {
  auto r = std::make_shared<clsVNAMeasureSetup>();
  r->CopyFrom(*this);
  return r;
}

ITreeSink::Node clsVNAMeasureSetup::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "MeasureSetup");
  Nodes.SetForeColor(n, BlockRead::kBlue);
  Nodes.AddChild(n, "Trace Name = " + m_traceName);
  Nodes.AddChild(n, "Test Case  = " + std::to_string(m_testCase));
  Nodes.AppendText(m_p1->AddToTree(Nodes, n), " P1");
  Nodes.AppendText(m_p2->AddToTree(Nodes, n), " P2");
  Nodes.AppendText(m_p3->AddToTree(Nodes, n), " P3");
  if (m_measureSet) Nodes.AppendText(m_measureSet->AddToTree(Nodes, n), " (Measure)");
  // Starts at 1 so that caption "CalN" matches calibration step N.
  int32_t step = 1;
  for (const auto& s : m_calMeasureSets)
    Nodes.AppendText(s->AddToTree(Nodes, n), " (Cal" + std::to_string(step++) + ")");
  if (m_dataSet) m_dataSet->AddToTree(Nodes, n);
  Nodes.SetExpanded(n, true);
  return n;
}
