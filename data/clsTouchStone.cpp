#include "data/clsTouchStone.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/AppHooks.h"
#include "foundation/DecimalText.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

constexpr const char* kSource = "clsTouchStone";
constexpr const char* kAppTitle = "Torvan";

Error Refusal(const std::string& text) { return Error::Object(0, kSource, text); }

// A file whose content cannot be read as Touchstone or segment data, naming the line.
Error Malformed(const std::string& title, int64_t line, const std::string& what) {
  return Error::Object(0, kSource, "Line " + std::to_string(line) + " of '" + title + "': " + what);
}

std::string Quoted(std::string_view field) { return "'" + std::string(field) + "'"; }

bool IsReflection(const std::string& name) { return name == "S11" || name == "S22" || name == "S33"; }

// Decimal exponent of a unit word: "KHZ" 3, "MHZ" 6, "GHZ" 9, anything else 0 (Hz).
int UnitExponent(const std::string& upperUnit) {
  if (upperUnit == "KHZ") return 3;
  if (upperUnit == "MHZ") return 6;
  if (upperUnit == "GHZ") return 9;
  return 0;
}

// The port count of a ".sNp" extension (1 to 99 ports); 0 for any other extension.
int PortsOfExtension(const std::string& extension) {
  const std::string e = UCase(extension);
  if (e.size() < 3 || e.front() != 'S' || e.back() != 'P') return 0;
  int n = 0;
  for (size_t k = 1; k + 1 < e.size(); ++k) {
    if (e[k] < '0' || e[k] > '9') return 0;
    n = n * 10 + (e[k] - '0');
    if (n > 99) return 0;
  }
  return n;
}

// ---------------------------------------------------------------- numbers

// Reads a whole field as a number times 10^shift. The shift goes into the decimal exponent, so
// "1.5" in GHz is exactly 1.5e9 and frequencies written in any unit read back to the same value.
bool ParseNumber(std::string_view t, int shift, double& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return false;
  if (shift == 0) {
    // Unshifted text that converts whole converts as it stands: a Fortran exponent never does.
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
      out = v;
      return true;
    }
  }
  size_t e = std::string_view::npos;
  bool letters = false;  // inf, nan
  for (size_t k = 0; k < t.size(); ++k) {
    const char c = t[k];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      if (e == std::string_view::npos) e = k;
    } else if (c == 'i' || c == 'I' || c == 'n' || c == 'N') {
      letters = true;
    }
  }
  std::string_view text = t;
  std::string built;
  char stackText[64];  // the rebuilt text of a field of usual length, without an allocation
  const bool fortranExponent = e != std::string_view::npos && (t[e] == 'd' || t[e] == 'D');
  if (!letters && (shift != 0 || fortranExponent)) {
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view ex = t.substr(e + 1);
      if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
      auto r = std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
      if (ex.empty() || r.ec != std::errc() || r.ptr != ex.data() + ex.size()) return false;
      if (exponent > 100000 || exponent < -100000) return false;
    }
    const std::string_view mantissa = t.substr(0, e);
    if (mantissa.size() + 16 <= sizeof stackText) {
      std::memcpy(stackText, mantissa.data(), mantissa.size());
      char* end = stackText + mantissa.size();
      *end++ = 'e';
      end = std::to_chars(end, stackText + sizeof stackText, exponent + shift).ptr;
      text = std::string_view(stackText, static_cast<size_t>(end - stackText));
    } else {
      built = std::string(mantissa) + "e" + std::to_string(exponent + shift);
      text = built;
    }
  }
  const char* end = text.data() + text.size();
  double v = 0;
  auto r = std::from_chars(text.data(), end, v);
  if (r.ptr != end) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a normal double: the wider type gives the subnormal or zero it stands for.
    long double w = 0;
    auto rw = std::from_chars(text.data(), end, w);
    if (rw.ec != std::errc() || rw.ptr != end) return false;
    if (std::fabs(w) >= 1.0L) return false;
    v = static_cast<double>(w);
  } else if (r.ec != std::errc()) {
    return false;
  }
  if (letters && shift != 0) v *= std::pow(10.0, shift);
  out = v;
  return true;
}


// ---------------------------------------------------------------- dates

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

// Day 0 of the date values, 30 December 1899, counted from 1 January 1970.
const int64_t kDateEpoch = DaysFromCivil(1899, 12, 30);

// "dd-mm-yy hh:mm:ss", to the nearest second.
std::string FormatDate(DateValue v) {
  const double total = std::round(v * 86400.0);
  if (!std::isfinite(total) || std::fabs(total) > 1e14) return "00-00-00 00:00:00";
  const int64_t seconds = static_cast<int64_t>(total);
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y, m, d;
  CivilFromDays(days + kDateEpoch, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d %02d:%02d:%02d", static_cast<int>(d), static_cast<int>(m),
                static_cast<int>(((y % 100) + 100) % 100), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return buf;
}

// Day, month and year (two or four digits) separated by "-", "/" or ".", then optionally hours,
// minutes and seconds separated by ":". Two-digit years 00-29 are 20xx, 30-99 are 19xx.
bool ParseDate(std::string_view t, DateValue& out) {
  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  };
  auto number = [&](int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9' && digits < maxDigits) {
      value = value * 10 + (t[pos] - '0');
      ++pos;
      ++digits;
    }
    return digits > 0;
  };
  skipBlanks();
  int d, m, y, n;
  if (!number(2, d, n)) return false;
  if (pos >= t.size() || (t[pos] != '-' && t[pos] != '/' && t[pos] != '.')) return false;
  const char sep = t[pos++];
  if (!number(2, m, n) || pos >= t.size() || t[pos++] != sep) return false;
  if (!number(4, y, n) || (n != 2 && n != 4)) return false;
  if (n == 2) y += y < 30 ? 2000 : 1900;
  int hh = 0, mm = 0, ss = 0;
  skipBlanks();
  if (pos < t.size()) {
    if (!number(2, hh, n) || pos >= t.size() || t[pos++] != ':' || !number(2, mm, n)) return false;
    if (pos < t.size() && t[pos] == ':') {
      ++pos;
      if (!number(2, ss, n)) return false;
    }
    skipBlanks();
    if (pos != t.size()) return false;
  }
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || hh > 23 || mm > 59 || ss > 59) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  const int64_t days = DaysFromCivil(y, m, d) - kDateEpoch;
  out = static_cast<double>(days) + (hh * 3600 + mm * 60 + ss) / 86400.0;
  return true;
}

// ---------------------------------------------------------------- fields of a line

// The fields of a data or option line: blanks, tabs and commas separate; a run of separators is
// one, except that each further comma in it stands for an empty field. A "!" starts a comment.
void DataFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const size_t bang = line.find('!');
  if (bang != std::string_view::npos) line = line.substr(0, bang);
  static constexpr auto kSeparator = [] {
    std::array<bool, 256> table{};
    table[' '] = table['\t'] = table[','] = true;
    return table;
  }();
  auto isSep = [](char c) { return kSeparator[static_cast<unsigned char>(c)]; };
  size_t k = 0;
  const size_t n = line.size();
  bool first = true;
  while (k < n) {
    size_t commas = 0;
    while (k < n && isSep(line[k])) commas += line[k++] == ',';
    if (k == n) break;  // separators at the end mark nothing
    const size_t empties = first ? commas : (commas > 0 ? commas - 1 : 0);
    for (size_t e = 0; e < empties; ++e) fields.emplace_back();
    const size_t start = k;
    while (k < n && !isSep(line[k])) ++k;
    fields.push_back(line.substr(start, k - start));
    first = false;
  }
}

// The fields of a data line without commas and comments, as DataFields splits it. Each field from
// index convertFrom on that converts whole as it stands is converted on the way, as ParseNumber
// converts an unshifted field (converted[k] set, its value in values[k]). False, with nothing
// decided, for a line holding a comma or a "!": DataFields splits that.
bool PlainDataFields(std::string_view line, size_t convertFrom, std::vector<std::string_view>& fields,
                     std::vector<double>& values, std::vector<unsigned char>& converted) {
  fields.clear();
  values.clear();
  converted.clear();
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) return true;
    const char* const start = p;
    double v = 0;
    bool whole = false;
    if (fields.size() >= convertFrom) {
      const auto r = std::from_chars(p, end, v);
      whole = r.ec == std::errc() && (r.ptr == end || *r.ptr == ' ' || *r.ptr == '\t');
      if (whole) p = r.ptr;
    }
    if (!whole) {
      while (p < end && *p != ' ' && *p != '\t') {
        if (*p == ',' || *p == '!') return false;
        ++p;
      }
    }
    fields.emplace_back(start, static_cast<size_t>(p - start));
    values.push_back(v);
    converted.push_back(whole);
  }
}

// A header number or date: leading blanks, tabs and commas are the writer's delimiter.
std::string HeaderNumberText(const std::string& value) {
  const size_t b = value.find_first_not_of(" \t,");
  return b == std::string::npos ? std::string() : RTrimSpaces(std::string_view(value).substr(b));
}

// Largest segment whose points missing from the file are made up as 0 + 0j.
constexpr int64_t kMaxSegmentPoints = 1000000;

// ---------------------------------------------------------------- writer conversions

struct OptionLine {
  std::string unit, type, format;
  double r = 50;
  int exponent = 0;
};

std::string CanonicalUnit(const std::string& u) {
  const std::string w = UCase(u);
  return (w == "KHZ" || w == "MHZ" || w == "GHZ") ? w : std::string("HZ");
}

}  // namespace

// ---------------------------------------------------------------- object

clsTouchStone::clsTouchStone() : IQData(std::make_shared<DataSets>()) {
  Ask = [](const std::string& prompt, int32_t buttons, const std::string& title) {
    return ShowMessage(prompt, buttons, title);
  };
}

bool clsTouchStone::MayWrite(clsFile& file) {
  if (!file.FileExists()) return true;
  const std::string prompt = "Overwrite file: '" + file.FileTitle() + "'?";
  const int32_t answer = Ask ? Ask(prompt, MsgBox::YesNo | MsgBox::Question, kAppTitle)
                             : ShowMessage(prompt, MsgBox::YesNo | MsgBox::Question, kAppTitle);
  return answer == MsgBox::ResultYes;
}

// ---------------------------------------------------------------- writer

void clsTouchStone::SaveToTouchstone2(const std::string& fileName, DataSets* data, const std::string& header) {
  Save(fileName, data, header, false);
}

void clsTouchStone::SaveToTouchstone(const std::string& path, const std::string& fileName, double fromFrequency,
                                     double toFrequency, double nrPoints, const std::string& header) {
  if (!IQData || IQData->Empty()) return;
  DataSets resampled;
  for (const clsIQData::Ptr& set : *IQData) {
    clsIQData::Ptr r = set ? set->GetInterpolation(fromFrequency, toFrequency, nrPoints - 1) : nullptr;
    if (!r)
      throw Error::Object(0, kSource,
                          "Data set " + (set ? set->Name() : std::string()) + " has too few frequencies to resample.");
    // The copy keeps the set's name: reflection sets must still be known as such.
    r->SetName(set->Name());
    resampled.Add(r);
  }
  clsFile file;
  file.SetFileName(fileName);
  if (!path.empty()) file.SetFilePath(path);
  if (!MayWrite(file)) return;
  Save(file.FileName(), &resampled, header, true);
}

void clsTouchStone::Save(const std::string& fileName, DataSets* data, const std::string& header, bool confirmed) {
  DataSets* sets = data ? data : IQData.get();
  if (!sets || sets->Empty()) return;

  if (ParameterType.empty()) ParameterType = "S";
  if (ParameterFormat.empty()) ParameterFormat = "RI";
  if (ParameterUnit.empty()) ParameterUnit = "HZ";
  if (!Zo) Zo = clsIQ(50, 0);
  if (!ZoFile) ZoFile = clsIQ(Zo->IVal, 0);

  clsFile file;
  file.SetFileName(fileName);

  for (const clsIQData::Ptr& set : *sets)
    if (!set) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  const std::vector<double> freqs = sets->Item(1)->FValues();
  const size_t n = freqs.size();
  for (const clsIQData::Ptr& set : *sets)
    if (static_cast<size_t>(set->Size()) < n) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  const int32_t count = sets->Count();

  // What the file will say. The option line names only what the rows really hold: the file's
  // reference is a resistance, and a word the format does not know is written as its default.
  OptionLine opt;
  opt.unit = CanonicalUnit(ParameterUnit);
  opt.exponent = UnitExponent(opt.unit);
  opt.type = UCase(ParameterType);
  if (opt.type != "Y" && opt.type != "Z" && opt.type != "H" && opt.type != "G") opt.type = "S";
  opt.format = UCase(ParameterFormat);
  if (opt.format != "DB" && opt.format != "MA") opt.format = "RI";
  const clsIQ fileRef(ZoFile->IVal, 0);
  opt.r = fileRef.IVal;
  const clsIQData::Ptr& first = sets->Item(1);

  // Refusals come before anything is changed or created.
  bool rereference = !Zo->IsEqual(fileRef);
  if (rereference) {
    if (count > 1) throw Refusal("Can not convert impedance");
    if (!IsReflection(first->Name())) {
      // A transmission set cannot be re-referenced on its own: it keeps its own reference.
      if (Zo->QVal != 0) throw Refusal("Can not convert impedance");
      opt.r = Zo->IVal;
      rereference = false;
    }
  }
  if (opt.type == "Y") throw Refusal("Can not process Y-parameters");
  if (opt.type == "H") throw Refusal("Can not process H-parameters");
  if (opt.type == "G") throw Refusal("Can not process G-parameters");
  // A reflection cannot be normalised to a reference of no resistance.
  if (opt.type == "Z" && (count > 1 || (IsReflection(first->Name()) && !(opt.r > 0))))
    throw Refusal("Can not process Z-parameters");

  if (rereference) first->ChangeReference(*Zo, fileRef);
  // Only a reflection set becomes an impedance; a transmission set is written as it is.
  if (opt.type == "Z" && IsReflection(first->Name())) {
    // Z-parameters in the file are normalised to the reference resistance.
    std::vector<clsIQ> z;
    first->GetZ(z, clsIQ(opt.r, 0));
    const clsIQ r(opt.r, 0);
    for (clsIQ& v : z) v = v.Divide(r);
    first->SetValues(z);
  }
  if (opt.format == "DB" || opt.format == "MA") {
    const bool db = opt.format == "DB";
    for (const clsIQData::Ptr& set : *sets) {
      for (size_t k = 0; k < n; ++k) {
        const int32_t i = static_cast<int32_t>(k);
        const clsIQ v = set->Value(i);
        set->SetIValue(i, db ? v.AmpDB() : v.Amp());
        set->SetQValue(i, v.Phi180());
      }
    }
  }

  if (!confirmed && !MayWrite(file)) return;
  file.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  FileName = file.FileName();

  std::string out;
  auto line = [&out](const std::string& s) {
    out += s;
    out += "\r\n";
  };
  line("! Version 1.0");
  if (!header.empty()) line(header);
  line("! Name        :" + Delim + (Name.empty() ? file.FileTitle() : Name));
  if (!Comment.empty()) line("! Measurement : " + Comment);
  line("! Date        :" + Delim + FormatDate(DateTime == 0 ? NowDate() : DateTime));
  line("! Generated by:" + Delim + kAppTitle);
  if (OffsetMin != 0) line("! OffsetMin   :" + Delim + DblToStr(OffsetMin));
  if (OffsetMax != 0) line("! OffsetMax   :" + Delim + DblToStr(OffsetMax));
  if (OffsetMin != 0 || OffsetMax != 0) line("! PathType    :" + Delim + std::to_string(PathType));
  if (AntSwitch != 0) line("! AntSwitch   :" + Delim + std::to_string(AntSwitch));
  line("# " + opt.unit + " " + opt.type + " " + opt.format + " R " + DblToStr(opt.r));
  std::string titles = "! Freq";
  for (const clsIQData::Ptr& set : *sets) titles += Delim + "Re" + set->Name() + Delim + "Im" + set->Name();
  line(titles);

  // Files of three or more ports hold one matrix row per line, at most four pairs to a line.
  const int ports = PortsOfExtension(file.FileExtension());
  const bool matrixRows = ports >= 3 && count == ports * ports;
  std::vector<std::vector<double>> keepI, keepQ;
  for (const clsIQData::Ptr& set : *sets) {
    keepI.push_back(set->IValues());
    keepQ.push_back(set->QValues());
  }
  file.AppendChunk(out);
  // The rows are laid out in a block of their own, the numbers written straight into it: the
  // frequency as the digits DblToStr writes for it with the decimal point moved to the unit, so
  // that no rounding of a division enters the file.
  constexpr size_t kBlock = 64 * 1024;
  const size_t rowRoom = (2 * static_cast<size_t>(count) + 1) * (kDblTextMax + Delim.size() + 2) + 2;
  std::vector<char> block(std::max(kBlock, 2 * rowRoom));
  char* const start = block.data();
  char* o = start;
  auto text = [&o](const std::string& t) {
    std::memcpy(o, t.data(), t.size());
    o += t.size();
  };
  auto lineEnd = [&o] {
    *o++ = '\r';
    *o++ = '\n';
  };
  for (size_t k = 0; k < n; ++k) {
    o = DblToChars(freqs[k], o, opt.exponent);
    for (int32_t s = 0; s < count; ++s) {
      if (matrixRows && s > 0 && (s % ports == 0 || (s % ports) % 4 == 0))
        lineEnd();
      else
        text(Delim);
      o = DblToChars(keepI[static_cast<size_t>(s)][k], o);
      text(Delim);
      o = DblToChars(keepQ[static_cast<size_t>(s)][k], o);
    }
    lineEnd();
    if (static_cast<size_t>(o - start) + rowRoom > block.size()) {
      file.AppendChunk(std::string_view(start, static_cast<size_t>(o - start)));
      o = start;
    }
  }
  file.AppendChunk(std::string_view(start, static_cast<size_t>(o - start)));
  file.FClose();
}

// ---------------------------------------------------------------- reader

void clsTouchStone::ReadTouchTone(const std::string& path, const std::string& fileName) {
  clsFile file;
  file.SetFileName(fileName);
  if (!path.empty()) file.SetFilePath(path);
  if (!file.FileExists())
    throw Error::Object(10, "TouchStone", "File '" + fileName + "' not found.");
  file.FOpen(GENERIC_READ, OPEN_EXISTING);
  const std::string ext = UCase(file.FileExtension());
  // Everything is read into a copy, which replaces this object only when the whole file read.
  clsTouchStone fresh(*this);
  fresh.FileName = file.FileName();
  fresh.Comment = file.FileBase();
  fresh.Zo = clsIQ(50, 0);
  fresh.ZoFile = clsIQ(50, 0);
  fresh.IQData = std::make_shared<DataSets>();
  if (ext.compare(0, 2, "HP") == 0)
    fresh.ReadSegmentFile(file);
  else
    fresh.ReadTouchstoneFile(file);
  file.FClose();
  *this = std::move(fresh);
}

void clsTouchStone::ReadTouchstoneFile(clsFile& file) {
  const std::string title = file.FileTitle();
  ParameterFormat = "MA";
  ParameterType = "S";
  ParameterUnit = "GHZ";
  PathType = 1;

  const int ports = PortsOfExtension(file.FileExtension());
  const bool stream = ports >= 3;  // rows continue over several lines
  const size_t perRow = stream ? static_cast<size_t>(2 * ports * ports) : 0;

  std::vector<double> freqs;
  std::vector<std::vector<double>> first, second;  // per set: the two numbers of each point
  int64_t sets = -1;
  int unitExponent = UnitExponent(ParameterUnit);
  bool version2 = false;
  bool noise = false;
  // The row being gathered in stream form.
  size_t gathered = 0;
  int64_t rowLine = 0;

  std::vector<std::string_view> fields;
  // For a data line split by PlainDataFields: the fields converted on the way, and their values.
  std::vector<double> converted;
  std::vector<unsigned char> isConverted;
  bool plainRow = false;
  int64_t lineNo = 0;
  auto number = [&](std::string_view f, int shift, int64_t at) {
    double v = 0;
    if (f.empty()) throw Malformed(title, at, "a value is missing");
    if (!ParseNumber(f, shift, v)) throw Malformed(title, at, Quoted(f) + " is not a number");
    return v;
  };
  // Field k of the data line, as number() reads it: unshifted, the value converted with the split;
  // else (a frequency) the plain decimal form read directly where that is exact.
  auto unconverted = [&](size_t k, int shift, int64_t at) {
    const std::string_view f = fields[k];
    const char* const end = f.data() + f.size();
    PlainDecimal d;
    double v;
    if (plainRow && ScanPlainDecimal(f.data(), end, d) == end && PlainDecimalToDouble(d, shift, v)) return v;
    return number(f, shift, at);
  };
  auto field = [&](size_t k, int shift, int64_t at) {
    if (plainRow && shift == 0 && isConverted[k]) return converted[k];
    return unconverted(k, shift, at);
  };
  // Room for the rows the rest of the file can hold at the length of its first row: the bytes are
  // there, so no count from the file sizes the arrays, and they need not grow row by row.
  const int64_t fileBytes = file.FileSize();
  auto makeSets = [&](int64_t count, size_t rowBytes, size_t rowFields) {
    sets = count;
    first.assign(static_cast<size_t>(count), {});
    second.assign(static_cast<size_t>(count), {});
    const size_t bytes = static_cast<size_t>(std::max<int64_t>(fileBytes, 0));
    size_t rows = bytes / std::max<size_t>(rowBytes, 2 * rowFields) + 16;
    rows = std::min(rows, bytes / (2 * rowFields) + 1);  // a field takes at least two bytes
    freqs.reserve(rows);
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
      first[k].reserve(rows);
      second[k].reserve(rows);
    }
  };
  auto setUnit = [&](const std::string& word) {
    const int e = UnitExponent(UCase(word));
    // An option line after data rows rescales the rows already read.
    if (e > unitExponent)
      for (double& f : freqs) f *= std::pow(10.0, e - unitExponent);
    else if (e < unitExponent)
      for (double& f : freqs) f /= std::pow(10.0, unitExponent - e);
    unitExponent = e;
    ParameterUnit = word;
  };

  std::string raw;
  while (!file.EndOfFile()) {
    file.ReadLineInto(raw);
    ++lineNo;
    const size_t start = raw.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const char lead = raw[start];
    // Keyword, comment and option lines are looked at without their surplus blanks.
    const std::string plain =
        (lead == '[' || lead == '!' || lead == '#') ? CollapseUnquotedSpaces(TrimSpaces(raw)) : std::string();
    if (lead == '[') {
      // Keyword lines of the second version; its Z- and Y-parameters are not normalised.
      const std::string u = UCase(plain);
      if (u.compare(0, 9, "[VERSION]") == 0) {
        double v = 0;
        DataFields(std::string_view(plain).substr(9), fields);
        version2 = !fields.empty() && ParseNumber(fields[0], 0, v) && v >= 2;
      }
      continue;
    }
    if (lead == '!') {
      // A label anywhere in the line, in this order, decides; its value is all after the first colon.
      const size_t colon = plain.find(':');
      if (colon == std::string::npos) continue;
      const std::string value = plain.substr(colon + 1);
      auto has = [&](const char* label) { return plain.find(label) != std::string::npos; };
      if (has("! Name")) {
        std::string v = value;
        v.erase(std::remove(v.begin(), v.end(), '\t'), v.end());
        Name = v;
      } else if (has("! Measurement")) {
        Comment = value;
      } else if (has("! Date")) {
        DateValue d = 0;
        if (ParseDate(HeaderNumberText(value), d)) DateTime = d;
      } else if (has("! OffsetMin") || has("! OffsetMax") || has("! PathType") || has("! AntSwitch")) {
        const std::string text = HeaderNumberText(value);
        double v = 0;
        if (!ParseNumber(text, 0, v)) throw Malformed(title, lineNo, Quoted(text) + " is not a number");
        if (has("! OffsetMin"))
          OffsetMin = v;
        else if (has("! OffsetMax"))
          OffsetMax = v;
        else if (has("! PathType"))
          PathType = CLng(v);
        else
          AntSwitch = CLng(v);
      }
      continue;
    }
    if (lead == '#') {
      DataFields(std::string_view(plain).substr(1), fields);
      for (size_t k = 0; k < fields.size(); ++k) {
        const std::string word(fields[k]);
        const std::string u = UCase(word);
        if (u == "HZ" || u == "KHZ" || u == "MHZ" || u == "GHZ") {
          setUnit(word);
        } else if (u == "S" || u == "Y" || u == "Z" || u == "H" || u == "G") {
          ParameterType = word;
        } else if (u == "DB" || u == "MA" || u == "RI") {
          ParameterFormat = word;
        } else if (u == "R" && k + 1 < fields.size()) {
          ZoFile->IVal = number(fields[++k], 0, lineNo);
        }
      }
      continue;
    }

    // In rows of one frequency per line the first field is the frequency, read with its shift.
    plainRow = PlainDataFields(raw, stream ? 0 : 1, fields, converted, isConverted);
    if (!plainRow) DataFields(raw, fields);
    if (fields.empty()) continue;
    if (stream) {
      for (size_t k = 0; k < fields.size(); ++k) {
        if (gathered == 0) {
          if (sets < 0) {
            // The bytes of one row at the mean field length of its first line.
            const size_t rowBytes = (raw.size() + 1) * (perRow + 1) / fields.size();
            makeSets(static_cast<int64_t>(ports) * ports, rowBytes, perRow + 1);
          }
          rowLine = lineNo;
          freqs.push_back(field(k, unitExponent, lineNo));
        } else {
          const size_t v = gathered - 1;
          auto& target = (v % 2 == 0 ? first : second)[v / 2];
          target.push_back(field(k, 0, lineNo));
        }
        gathered = gathered == perRow ? 0 : gathered + 1;
      }
      continue;
    }
    if (noise) continue;
    if (fields.size() < 2) continue;  // a lone number is no row
    const size_t values = fields.size() - 1;
    const double f = field(0, unitExponent, lineNo);
    if (sets < 0) {
      // A frequency with a single number makes no set; later rows still count.
      if (values > 1 && values % 2 != 0) throw Malformed(title, lineNo, "an odd number of values");
      makeSets(static_cast<int64_t>(values / 2), raw.size() + 1, fields.size());
    } else if (values < static_cast<size_t>(2 * sets)) {
      // Pairs beyond the sets of the first row are ignored; a row short of them is not read.
      // Two-port noise parameters follow the data, starting at a frequency that does not rise.
      if (sets == 4 && values == 4 && !freqs.empty() && f <= freqs.back()) {
        noise = true;
        continue;
      }
      throw Malformed(title, lineNo,
                      std::to_string(values) + " values where the first data line has " + std::to_string(2 * sets));
    }
    freqs.push_back(f);
    for (size_t p = 0; p < static_cast<size_t>(sets); ++p) {
      first[p].push_back(field(1 + 2 * p, 0, lineNo));
      second[p].push_back(field(2 + 2 * p, 0, lineNo));
    }
  }
  if (stream && gathered != 0)
    throw Malformed(title, rowLine, "the values of this frequency end early");

  // The sets, named by column position.
  const std::string type = UCase(ParameterType);
  const std::string format = UCase(ParameterFormat);
  for (int64_t k = 0; k < std::max<int64_t>(sets, 0); ++k) {
    std::string name;
    if (stream) {
      const int64_t row = k / ports + 1, col = k % ports + 1;
      name = "S" + std::to_string(row) + (ports > 9 ? "_" : "") + std::to_string(col);
    } else {
      static const char* kNames[] = {"S11", "S21", "S12", "S22"};
      name = k < 4 ? kNames[k] : "S?" + std::to_string(k + 1);
    }
    auto set = std::make_shared<clsIQData>();
    set->SetName(name);
    std::vector<double>& a = first[static_cast<size_t>(k)];
    std::vector<double>& b = second[static_cast<size_t>(k)];
    if (format == "DB" || format == "MA") {
      for (size_t i = 0; i < a.size(); ++i) {
        clsIQ p;
        if (format == "DB")
          p.AssingPolarDB180(a[i], b[i]);
        else
          p.AssignPolar(a[i], b[i] * clsIQ::Pi / 180);
        a[i] = p.IVal;
        b[i] = p.QVal;
      }
    }
    set->SetIValues(std::move(a));
    set->SetQValues(std::move(b));
    set->SetFValues(freqs);
    IQData->Add(set, name);
  }

  const int32_t count = IQData->Count();
  if (type == "Y") throw Refusal("Can not process Y-parameters");
  if (type == "Z") {
    if (count > 1) throw Refusal("Can not process Z-parameters");
    for (clsIQData::Ptr& set : *IQData) {
      if (set->Name() != "S11" && set->Name() != "S22") continue;
      std::vector<clsIQ> z = set->Values();
      if (!version2)
        for (clsIQ& v : z) v = v.Multiply(clsIQ(ZoFile->IVal, 0));
      set->SetZ(z, ZoFile);
    }
  }
  if (type == "H") throw Refusal("Can not process H-parameters");
  if (type == "G") throw Refusal("Can not process G-parameters");
  if (OffsetMin == 0 && OffsetMax == 0) PathType = 0;
  if (!ZoFile->IsEqual(*Zo)) {
    if (count > 1) throw Refusal("Can not convert impedance");
    for (clsIQData::Ptr& set : *IQData) {
      if (set->Name() != "S11" && set->Name() != "S22") continue;
      set->ChangeReference(*ZoFile, *Zo);
    }
  }
}

void clsTouchStone::ReadSegmentFile(clsFile& file) {
  const std::string title = file.FileTitle();
  ParameterFormat = "RI";
  ParameterType = "S";
  ParameterUnit = "HZ";

  clsIQData::Ptr set;
  double start = 0, step = 0;
  int64_t count = 0;
  bool data = false;
  // The level of each point read so far, and whether its line held one (else it stays 0 + 0j).
  std::vector<double> levels;
  std::vector<bool> given;
  int64_t index = 0;
  int64_t lineNo = 0;
  auto number = [&](const std::string& text) {
    double v = 0;
    if (!ParseNumber(TrimSpaces(text), 0, v)) throw Malformed(title, lineNo, Quoted(text) + " is not a number");
    return v;
  };
  while (!file.EndOfFile()) {
    const std::string line = TrimSpaces(file.ReadLine());
    ++lineNo;
    const std::string upper = UCase(line);
    if (!data) {
      if (upper.compare(0, 4, "SEG ") == 0) {
        const std::vector<std::string> w = Split(CollapseUnquotedSpaces(line), " ");
        if (w.size() < 4) return;  // no segment: no set, and no error
        if (set) throw Malformed(title, lineNo, "a second segment line");
        start = number(w[1]);
        const double stop = number(w[2]);
        count = CLng(number(w[3]));
        if (count < 2) throw Malformed(title, lineNo, "a segment needs at least 2 points");
        step = (stop - start) / static_cast<double>(count - 1);
        set = std::make_shared<clsIQData>();
        set->SetName("S11");
      } else if (upper == "BEGIN") {
        if (!set) throw Malformed(title, lineNo, "data begin before the segment line");
        data = true;
      }
      continue;
    }
    if (upper == "END") break;
    // Every data line takes the next point, an empty one leaving it 0 + 0j.
    if (!line.empty()) {
      if (index >= count)
        throw Malformed(title, lineNo, "more data lines than the " + std::to_string(count) + " points of the segment");
      const double level = number(Split(line, ",").front());
      levels.resize(static_cast<size_t>(index) + 1, 0);
      given.resize(static_cast<size_t>(index) + 1, false);
      levels.back() = level;
      given.back() = true;
    }
    ++index;
  }
  // A segment without its "BEGIN" carries no points: no set.
  if (!set || !data) return;
  // Points the file ends before stay 0 + 0j; a count far beyond the lines read is not taken on trust.
  if (index < count && count > kMaxSegmentPoints)
    throw Malformed(title, lineNo,
                    "the segment of " + std::to_string(count) + " points ends after " + std::to_string(index));
  const size_t n = static_cast<size_t>(count);
  std::vector<double> f;
  f.reserve(n);
  double x = start;
  for (size_t k = 0; k < n; ++k) {
    f.push_back(x);
    x += step;
  }
  set->SetSize(static_cast<int32_t>(n));
  for (size_t k = 0; k < levels.size(); ++k) {
    if (!given[k]) continue;
    clsIQ p;
    p.AssingPolarDB180(levels[k], 0);
    set->SetValue(static_cast<int32_t>(k), p);
  }
  set->SetFValues(std::move(f));
  IQData->Add(set, "S11");
}
