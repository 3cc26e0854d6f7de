#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class clsFile;

// One line record of a trace as an object: handed out by clsPlot as a copy and kept by each marker
// as the segment it sits on. X and Y are the trace's values, P the parameter (such as the
// frequency) at the start and the end.
class clsLine {
 public:
  using Ptr = std::shared_ptr<clsLine>;

  float X1 = 0;
  float X2 = 0;
  float Y1 = 0;
  float Y2 = 0;
  float P1 = 0;
  float P2 = 0;
  // 0x00BBGGRR.
  int32_t Color = 0;
  // The record's position in its trace (0-based).
  int32_t Index = 0;
  // A text the host attached (a number is kept as its text); none in a new object.
  std::optional<std::string> Label;
  // Pen width of the segment; 0 means the trace's.
  int32_t Width = 0;

  // Copies everything but Width, which stays as it was.
  void CopyFrom(const clsLine& line);

  // The "<Line" block: coordinates as 15-digit texts with ".", "Label" only when there is one,
  // "Width" only when it is not 0. saveOptions is the caller's save word, not used here.
  void SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions = 0) const;
  // Reads the lines after the opening line up to "!Line" (the opening line itself when the caller
  // left it, which gives the returned name). A missing line keeps its field; "Label" keeps the
  // first word only. A value that does not convert raises its conversion error naming the line, a
  // block cut off by the end of the file "Unexpected End of File"; either way nothing changes.
  std::string ReadFromFile(clsFile& file);
};
