#include "control/clsFirmwareManager.h"

#include <cctype>
#include <cstdio>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "instrument/clsVNASystem.h"
#include "platform/Text.h"

namespace {

std::string Pad(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "", width, static_cast<long long>(v < 0 ? -v : v));
  return buf;
}

std::string Version3(int32_t major, int32_t minor, int32_t build) {
  return std::to_string(major) + "." + Pad(minor, 2) + "." + Pad(build, 3);
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

clsFirmwareManager::DeviceInfo clsFirmwareManager::BuildDeviceInfo(bool commandLayer, bool connected,
                                                                   const clsVNASystem* s) {
  DeviceInfo info;
  info.Caption = "VNA Info";
  if (!commandLayer) return info;
  if (!connected || s == nullptr) {
    info.Rows.push_back({"VNA", "Not connected"});
    return info;
  }
  auto& r = info.Rows;
  r.push_back({"Vendor", s->Vendor});
  r.push_back({"Product", s->Product});
  std::string type = s->DeviceType == 33 ? "VNA" : s->DeviceType == 49 ? "Quv" : "?" + HexStr(s->DeviceType);
  r.push_back({"Device type", type});
  r.push_back({"Serial number", s->Serial});
  r.push_back({"Hardware version", HexStr(s->HardwareVersion)});
  std::string minHost = std::to_string(s->FwMinHostMajor) + "." + Pad(s->FwMinHostMinor, 2);
  if (s->IsBootloader()) {
    info.Caption = "VNA Info (bootloader)";
    r.push_back({"Bootloader version", Version3(s->FwMajor & 127, s->FwMinor, s->FwBuild)});
    r.push_back({"Min host version", minHost});
  } else {
    r.push_back({"Firmware version", Version3(s->FwMajor, s->FwMinor, s->FwBuild)});
    r.push_back({"CPLD version", Version3(s->CpldMajor, s->CpldMinor, s->CpldBuild)});
    r.push_back({"Min host version", minHost});
    r.push_back({"Ports", PortsText(s->HwoPORT_A)});
    r.push_back({"Bias option", s->HwoBIAS_A != 0 ? "Installed" : "Not installed"});
  }
  std::string id;
  for (int i = 0; i < 4; ++i) id += (i ? "-" : "") + HexStr(s->CpuSerial(i), 8);
  r.push_back({"Device ID", id});
  return info;
}

clsFirmwareManager::Enabling clsFirmwareManager::BuildEnabling(bool connected, bool bootloader) {
  Enabling e;
  if (!connected) return e;
  e.SendFiles = e.SendFirmware = e.VNAControls = true;
  e.Format = e.SetSerial = bootloader;
  return e;
}

std::string clsFirmwareManager::PortsText(int32_t w) {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    if (i) s += " ";
    s += (w >> i) & 1 ? std::to_string(i + 1) : "x";
  }
  return s;
}

bool clsFirmwareManager::ParseHex(std::string_view t, int64_t& value) {
  if (t.empty() || t.size() > 15) return false;
  int64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + d;
  }
  value = v;
  return true;
}

std::string clsFirmwareManager::FatDateText(std::string_view hex) {
  int64_t v;
  if (!ParseHex(hex, v)) return {};
  return Pad(1980 + (v >> 9), 4) + "/" + Pad((v >> 5) & 15, 2) + "/" + Pad(v & 31, 2);
}

std::string clsFirmwareManager::FatTimeText(std::string_view hex) {
  int64_t v;
  if (!ParseHex(hex, v)) return {};
  return Pad(v >> 11, 2) + ":" + Pad((v >> 5) & 63, 2) + ":" + Pad(2 * (v & 31), 2);
}

std::string clsFirmwareManager::Grouped(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i && (n - i) % 3 == 0) out += ",";
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string clsFirmwareManager::FileStatsText(const std::vector<std::string>& hexSizes, int64_t freeSpace) {
  int64_t sum = 0;
  for (const auto& s : hexSizes) {
    int64_t v;
    if (ParseHex(s, v)) sum += v;
  }
  return std::to_string(hexSizes.size()) + " Files; " + Grouped(sum) + " Bytes\r\n" + Grouped(freeSpace) +
         " bytes free";
}

std::string clsFirmwareManager::IconFor(std::string_view ext) {
  std::string u = Upper(ext);
  if (u == "VFW") return "Image";
  if (u == "CAL") return "Properties";
  return "DOCUMENT";
}

bool clsFirmwareManager::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

bool clsFirmwareManager::IsValidSerial(std::string_view text) {
  std::string latin;
  try {
    latin = Utf8ToLatin1(text);
  } catch (...) {
    return false;
  }
  if (Latin1ToUtf8(latin) != text) return false;  // a character beyond Latin-1
  if (latin.size() > 32) return false;
  for (unsigned char c : latin)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  return true;
}

std::vector<std::string> clsFirmwareManager::UploadRow::Columns() const {
  const clsVFWFile& f = *File;
  bool image = f.ImageType != 0;
  std::string title = File->File().FileTitle();
  return {title,
          std::to_string(Size),
          image ? f.ImageTypeString() : "",
          image ? f.ImageVersionString() : "",
          image ? f.Description : "",
          image ? HexStr(f.MinHardwareVersion) : "",
          image ? HexStr(f.MaxHardwareVersion) : "",
          f.WriteFile};
}

int32_t clsFirmwareManager::AddFiles(const std::vector<std::string>& names) {
  int32_t added = 0;
  for (const auto& name : names) {
    bool dup = false;
    for (const auto& r : m_upload)
      if (Upper(r.Key) == Upper(name)) dup = true;
    if (dup) continue;
    auto f = std::make_unique<clsVFWFile>();
    f->SetFileName(name);
    if (!f->ReadDiskHeader()) continue;
    UploadRow row;
    row.Key = name;
    try {
      row.Size = f->File().FileSize();
      if (f->File().IsOpen()) f->File().FClose();
    } catch (...) {
      continue;  // gone between the header and the size
    }
    row.File = std::move(f);
    m_upload.push_back(std::move(row));
    ++added;
  }
  AssignWriteFiles();
  return added;
}

void clsFirmwareManager::AssignWriteFiles() {
  int boot = 0, app = 0, control = 0, cpld = 0;
  for (auto& r : m_upload) {
    clsVFWFile& f = *r.File;
    auto name = [](const char* prefix, int n) { return std::string(prefix) + Pad(n, 3) + ".VFW"; };
    switch (f.ImageType) {
      case 1: f.WriteFile = name("VB", ++boot); break;
      case 2:
      case 4: f.WriteFile = name("VF", ++app); break;
      case 3:
      case 5: f.WriteFile = name("VK", ++control); break;
      case 6: f.WriteFile = name("VC", ++cpld); break;
      default: f.WriteFile = f.File().FileTitle(); break;
    }
  }
}
