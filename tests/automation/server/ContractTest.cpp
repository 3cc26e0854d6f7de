// The installed contract: every class's members in their published order with their DISPIDs, and
// every enumeration value. The tables below are the published ones, written out by hand.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "automation/axroEnums.h"
#include "automation/server/AutomationServer.h"

namespace {

// One published class: its name without the interface prefix, the value its Version annotation
// must carry, and the members expected after Release, compared slot by slot in the first test.
struct ClassTable {
  const char* cls;
  const char* version;
  // "Member=DISPID ..." in slot order; a get is named as the property, a put "Set" + the name.
  const char* members;
};

// Nineteen rows, a count the first test checks so a dropped row fails. Entries are parsed with
// base 0, so "0x68030005" reads as hex, "0" as zero and "-4" as a negative id; a get and its put
// share one DISPID, as Measurement and SetMeasurement both carry 0x68030002. axroEnums lists no
// members, so only its Release slot is expected.
const ClassTable kClasses[] = {
    {"axroVNAMain", "1.2", "TraceSet=0x68030005 Application=0x68030004 VNADevice=0x68030003 Measurement=0x68030002 SetMeasurement=0x68030002 PresetSession=0x68030001 SystemStatus=0x68030000 Connect=0x60030006 Disconnect=0x60030007 OpenSession=0x60030008 RunCalibration=0x60030009 RunSweepOnce=0x6003000A RunSweepContinuously=0x6003000B StopSweep=0x6003000C ConnectSerial=0x6003000D Svc=0x60030016"},
    {"axroMeasurement", "1.0", "Dirty=0x6803000C DateTime=0x6803000B SetDateTime=0x6803000B Name=0x6803000A SetName=0x6803000A Key=0x68030009 DualCalkit=0x68030008 SetDualCalkit=0x68030008 UseCalibration=0x68030007 SetUseCalibration=0x68030007 TraceSet=0x68030006 Parameters=0x68030005 Calibrations=0x68030004 PortBias=0x68030003 SetPortBias=0x68030003 PortIdleGenerator=0x68030002 SetPortIdleGenerator=0x68030002 Renormalize=0x6003000D ClearData=0x6003000E ClearCalibration=0x6003000F"},
    {"axroSession", "1.0", "FileName=0x68030003 Dirty=0x68030002 Measurements=0x68030001 Clear=0x60030004 SaveSession=0x60030005"},
    {"axroTraceSet", "1.0", "Traces=0 Parameters=0x68030000"},
    {"axroParameter", "1.1", "Name=0 Dimension=0x68030007 IsSweep=0x68030006 MinValue=0x68030005 MaxValue=0x68030004 CurrentValue=0x68030003 SetCurrentValue=0x68030003 StartValue=0x68030002 SetStartValue=0x68030002 StopValue=0x68030001 SetStopValue=0x68030001 Steps=0x68030000 SetSteps=0x68030000 Update=0x60030008 SweepType=0x6803000A SetSweepType=0x6803000A SweepValueList=0x68030009 SetSweepValueList=0x68030009"},
    {"axroTrace", "1.0", "Channels=0x68030002 Parameters=0x68030001 TraceNumber=0x68030000"},
    {"axroTraceChannel", "1.0", "Name=0 DataSet=0x68030000"},
    {"axroIQData", "1.0", "CopyFrom=0x60030018 GetCopy=0x60030019 Name=0x68030017 SetName=0x68030017 Size=0x68030016 SetSize=0x68030016 SetSizePreserve=0x68030015 PLower=0x68030014 PUpper=0x68030013 IValue=0x68030012 SetIValue=0x68030012 QValue=0x68030011 SetQValue=0x68030011 PValue=0x68030010 SetPValue=0x68030010 IValues=0x6803000F GetIValues=0x6003001B SetIValues=0x6003001C QValues=0x6803000E GetQValues=0x6003001D SetQValues=0x6003001E PValues=0x6803000D GetPValues=0x6003001F SetPValues=0x60030020 Values=0x6803000C GetValues=0x60030021 SetValues=0x60030022 Value=0x6803000B SetValue=0x6803000B SetValuesAll=0x6803000A GetAmpValues=0x60030023 GetAmpValuesDb=0x60030024 GetAmpPhaseValuesDbDegrees=0x60030025 AmpValue=0x68030009 AmpValueDB=0x68030008 GetZ=0x60030026 SetZ=0x60030027 GetSWR=0x60030028 GetFL=0x60030029 AverageData=0x6003002A Zero=0x68030007 One=0x68030006 OneQ=0x68030005 Two=0x68030004 Amp=0x68030003 Neg=0x68030002 SqRoot=0x68030001 Smooth=0x68030000 Add=0x6003002B VectorAdd=0x6003002C Subtract=0x6003002D Multiply=0x6003002E Divide=0x6003002F CreateIQData=0x60030042"},
    {"axroIQ", "1.0", "IVal=0x40030000 SetIVal=0x40030000 QVal=0x40030001 SetQVal=0x40030001 Value=0x6803000A SetValue=0x6803000A AssignPolar=0x6003000B Amp=0x68030009 Phi=0x68030008 AssingPolarDB180=0x6003000C IsEqual=0x68030007 AmpDB=0x68030006 Phi180=0x68030005 Zero=0x68030004 One=0x68030003 OneQ=0x68030002 Two=0x68030001 Neg=0x68030000 Add=0x6003000D Subtract=0x6003000E Multiply=0x6003000F Divide=0x60030010"},
    {"axroEnums", "1.0", ""},
    {"axroTraces", "1.0", "Item=0 Count=0x68030000 NewEnum=-4"},
    {"axroTraceChannels", "1.0", "Item=0 Count=0x68030000 NewEnum=-4"},
    {"axroParameters", "1.0", "Item=0 Count=0x68030000 NewEnum=-4"},
    {"axroTraceDataSet", "1.0", "Item=0 Count=0x68030000 NewEnum=-4"},
    {"axroCalibration", "1.0", "Index=0x68030002 Caption=0x68030001 Complete=0x68030000"},
    {"axroCalibrations", "1.0", "Item=0x68030001 Count=0x68030000 NewEnum=-4"},
    {"axroMeasurements", "1.1", "AddItem=0x60030003 Remove=0x60030005 Item=0x68030001 Count=0x68030000 NewEnum=-4 ItemByName=0x68030006"},
    {"axroApplication", "1.0", "Name=0x68030004 ExeName=0x68030003 Path=0x68030002 Version=0x68030001 ShowState=0x68030000 SetShowState=0x68030000"},
    {"axroVNADevice", "1.1", "VNAInfoString=0x6803000B IsBootloader=0x6803000A Vendor=0x68030009 Product=0x68030008 DeviceType=0x68030007 SerialNumber=0x68030006 HardwareVersion=0x68030005 FirmwareVersion=0x68030004 CpldVersion=0x68030003 Ports=0x68030002 BiasOption=0x68030001 DeviceID=0x68030000 OverrideLedState=0x6003000C SelfTest=0x6003000D Reboot=0x6003000E"},
};

// One enumeration: its name and its Name=value pairs, space separated, compared both to the
// contract annotation, after spaces become commas, and to the header's constants.
struct EnumTable {
  const char* name;
  const char* values;
};

// Thirty values in all, matching the thirty constants in the header map of the enum test, whose
// final count check depends on that agreement.
const EnumTable kEnums[] = {
    {"axroVNAStatus", "axroVST_Disconnected=0 axroVST_Initializing=1 axroVST_Idle=2 axroVST_Calibrating=3 axroVST_Sweeping=4"},
    {"axroVNADataOptions", "axroVDO_NONE=0 axroVDO_CALIBRATION=2 axroVDO_DATA=4"},
    {"axroVNABiasControl", "axroVBC_Off=0 axroVBC_Ground=1 axroVBC_On=2"},
    {"axroVNAPort", "axroVNP_None=0 axroVNP_Port1=1 axroVNP_Port2=2 axroVNP_Port3=4"},
    {"axroWindowShowState", "axroWSS_Hidden=0 axroWSS_Minimized=1 axroWSS_Normal=2 axroWSS_Maximized=3"},
    {"axroColor", "axroCOL_None=0 axroCOL_Red=1 axroCOL_Green=2 axroCOL_Blue=4 axroCOL_All=7"},
    {"axroLedState", "axroLED_Off=0 axroLED_On=1 axroLED_Blink=2 axroLED_BlinkFast=3"},
    {"axroSweepType", "axroSWT_Lin=0 axroSWT_List=2"},
};

// One method as read from the XML; hasDispId separates a missing DispId annotation from a DISPID
// of 0, which matters because Item and Name are published with 0 while Release must carry none.
struct Member {
  std::string name;
  long long dispId = 0;
  bool hasDispId = false;
};

// One interface element: members in document order, and the annotations that sit directly in the
// interface, such as the Version and Enum.* entries the tests look up.
struct Interface {
  std::string version;
  std::vector<Member> members;
  std::map<std::string, std::string> annotations;
};

// A leading 0 followed by digits would be read as octal under base 0; text with no number makes
// std::stoll throw std::invalid_argument, ending the test with an exception rather than a failed
// expectation.
long long Number(const std::string& s) { return std::stoll(s, nullptr, 0); }

// Walks the XML once with a pull reader, keeping pointers to the interface and the method
// currently open; start tags fill the map and end tags clear the pointers.
std::map<std::string, Interface> ReadContract(const QByteArray& xml) {
  std::map<std::string, Interface> out;
  QXmlStreamReader r(xml);
  Interface* iface = nullptr;
  Member* member = nullptr;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const QString tag = r.name().toString();
      const std::string name = r.attributes().value("name").toString().toStdString();
      if (tag == "interface") {
        // A std::map keeps references valid across later insertions, so this pointer stays good
        // while further interfaces are added; two interface elements with one name merge into one
        // entry.
        iface = &out[name];
      } else if (tag == "method" && iface) {
        iface->members.push_back(Member{name});
        // The pointer into the vector is used only while this method element is open; the next
        // push_back, which may reallocate, comes after its end tag has cleared it.
        member = &iface->members.back();
      } else if (tag == "annotation" && iface) {
        const std::string value = r.attributes().value("value").toString().toStdString();
        // Inside a method only the DispId annotation is kept and other method annotations are
        // dropped; outside a method each annotation is stored on the interface, a repeated name
        // keeping the last value.
        if (member && name == "org.torvan.Torvan.DispId") {
          member->dispId = Number(value);
          member->hasDispId = true;
        } else if (!member) {
          iface->annotations[name] = value;
        }
      }
    } else if (r.isEndElement()) {
      const QString tag = r.name().toString();
      // Clearing at a method's end keeps annotations that follow it in the interface from being
      // taken for that method's.
      if (tag == "method" || tag == "signal") member = nullptr;
      if (tag == "interface") iface = nullptr;
    }
  }
  // EXPECT rather than ASSERT because the function returns a value; after a parse error whatever
  // was read up to that point is still returned and checked.
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return out;
}

// Each test gets a fresh copy: SetUp reads the file named by TORVAN_CONTRACT_INSTALLED and parses
// it, and a failed open is fatal in SetUp, so the test body does not run.
class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile f(TORVAN_CONTRACT_INSTALLED);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << TORVAN_CONTRACT_INSTALLED;
    installed = f.readAll();
    contract = ReadContract(installed);
  }
  QByteArray installed;
  std::map<std::string, Interface> contract;
};

TEST_F(ContractTest, EveryClassHasItsMembersInSlotOrderWithTheirNumbers) {
  EXPECT_EQ(std::size(kClasses), 19u);
  EXPECT_EQ(contract.size(), 20u);  // the classes and the factory
  for (const ClassTable& t : kClasses) {
    SCOPED_TRACE(t.cls);
    // Interfaces are named by the class with the org.torvan.Torvan. prefix; a missing class ends
    // the whole test, leaving later classes unchecked.
    auto it = contract.find(std::string("org.torvan.Torvan.") + t.cls);
    ASSERT_NE(it, contract.end());
    const Interface& iface = it->second;
    // A missing Version annotation compares as the empty string, so it is reported as a mismatch
    // instead of at() throwing.
    EXPECT_EQ(iface.annotations.count("org.torvan.Torvan.Version") ? iface.annotations.at("org.torvan.Torvan.Version") : "",
              t.version);
    // Release comes first, before the class's own members, so versions only ever append.
    ASSERT_FALSE(iface.members.empty());
    // Slot 0 is Release in every class, with no DISPID annotation; the published members start at
    // slot 1.
    EXPECT_EQ(iface.members[0].name, "Release");
    EXPECT_FALSE(iface.members[0].hasDispId);
    std::istringstream in(t.members);
    std::string entry;
    size_t slot = 1;
    while (in >> entry) {
      // Each entry splits at its first '='; "NewEnum=-4" gives the name NewEnum and the id -4.
      const size_t eq = entry.find('=');
      const std::string name = entry.substr(0, eq);
      const long long id = Number(entry.substr(eq + 1));
      // An ASSERT returns from the whole test body, so a short member list also stops the check of
      // the remaining classes.
      ASSERT_LT(slot, iface.members.size()) << name << " missing";
      EXPECT_EQ(iface.members[slot].name, name) << "slot " << slot;
      EXPECT_TRUE(iface.members[slot].hasDispId) << name;
      EXPECT_EQ(iface.members[slot].dispId, id) << name;
      ++slot;
    }
    // The loop leaves slot one past the last published entry; axroTraceSet lists two members, so
    // slot ends at 3 and the interface must hold exactly Release, Traces and Parameters.
    EXPECT_EQ(slot, iface.members.size()) << "members beyond the published ones";
  }
}

TEST_F(ContractTest, EnumsCarryEveryValueAndTheHeaderAgrees) {
  const Interface& e = contract.at("org.torvan.Torvan.axroEnums");
  ASSERT_EQ(e.members.size(), 1u);  // Release only
  for (const EnumTable& t : kEnums) {
    SCOPED_TRACE(t.name);
    // Each enumeration is one interface annotation named org.torvan.Torvan.Enum. plus the enum's
    // name.
    auto it = e.annotations.find(std::string("org.torvan.Torvan.Enum.") + t.name);
    ASSERT_NE(it, e.annotations.end());
    // The annotation separates pairs with commas: "axroVBC_Off=0 axroVBC_Ground=1 axroVBC_On=2" is
    // expected as "axroVBC_Off=0,axroVBC_Ground=1,axroVBC_On=2".
    std::string expected = t.values;
    for (char& c : expected)
      if (c == ' ') c = ',';
    EXPECT_EQ(it->second, expected);
  }
  // The program's own header holds the same numbers.
  const std::map<std::string, int32_t> header = {
      {"axroVST_Disconnected", axroVST_Disconnected}, {"axroVST_Initializing", axroVST_Initializing},
      {"axroVST_Idle", axroVST_Idle},                 {"axroVST_Calibrating", axroVST_Calibrating},
      {"axroVST_Sweeping", axroVST_Sweeping},         {"axroVDO_NONE", axroVDO_NONE},
      {"axroVDO_CALIBRATION", axroVDO_CALIBRATION},   {"axroVDO_DATA", axroVDO_DATA},
      {"axroVBC_Off", axroVBC_Off},                   {"axroVBC_Ground", axroVBC_Ground},
      {"axroVBC_On", axroVBC_On},                     {"axroVNP_None", axroVNP_None},
      {"axroVNP_Port1", axroVNP_Port1},               {"axroVNP_Port2", axroVNP_Port2},
      {"axroVNP_Port3", axroVNP_Port3},               {"axroWSS_Hidden", axroWSS_Hidden},
      {"axroWSS_Minimized", axroWSS_Minimized},       {"axroWSS_Normal", axroWSS_Normal},
      {"axroWSS_Maximized", axroWSS_Maximized},       {"axroCOL_None", axroCOL_None},
      {"axroCOL_Red", axroCOL_Red},                   {"axroCOL_Green", axroCOL_Green},
      {"axroCOL_Blue", axroCOL_Blue},                 {"axroCOL_All", axroCOL_All},
      {"axroLED_Off", axroLED_Off},                   {"axroLED_On", axroLED_On},
      {"axroLED_Blink", axroLED_Blink},               {"axroLED_BlinkFast", axroLED_BlinkFast},
      {"axroSWT_Lin", axroSWT_Lin},                   {"axroSWT_List", axroSWT_List},
  };
  // Each table entry must be found in the header map with the same decimal value; with the final
  // count equal to the map's thirty keys, no header constant goes unchecked, as long as the table
  // names no pair twice.
  size_t seen = 0;
  for (const EnumTable& t : kEnums) {
    std::istringstream in(t.values);
    std::string entry;
    while (in >> entry) {
      const size_t eq = entry.find('=');
      auto h = header.find(entry.substr(0, eq));
      ASSERT_NE(h, header.end()) << entry;
      EXPECT_EQ(h->second, std::stoi(entry.substr(eq + 1))) << entry;
      ++seen;
    }
  }
  EXPECT_EQ(seen, header.size());
}

TEST_F(ContractTest, TheProgramAnswersWithTheInstalledContract) {
  // The bytes the program serves must equal the installed file exactly, so a served contract that
  // differs even in whitespace fails.
  EXPECT_EQ(installed, QByteArray(AutomationContractXml()));
  const Interface& f = contract.at("org.torvan.Torvan.Factory");
  std::vector<std::string> names;
  for (const Member& m : f.members) names.push_back(m.name);
  // Unlike the classes, the factory has no leading Release: exactly these three members, in this
  // order.
  EXPECT_EQ(names, (std::vector<std::string>{"CreateIQ", "CreateIQData", "CreateTraceChannels"}));
}

}  // namespace
