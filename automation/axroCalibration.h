#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One calibration step of a measurement as a snapshot: its number, caption and whether every
// standard of it has been measured.
class axroCalibration {
 public:
  using Ptr = std::shared_ptr<axroCalibration>;

  // 1-based number of the step.
  int32_t Index() const { return m_index; }
  // The step's caption, pieces naming ports and standards joined by " / ".
  const std::string& Caption() const { return m_caption; }
  bool Complete() const { return m_complete; }

  // ---- for the program only ----
  void SetIndex(int32_t v) { m_index = v; }
  void SetCaption(const std::string& v) { m_caption = v; }
  void SetComplete(bool v) { m_complete = v; }

 private:
  int32_t m_index = 0;
  std::string m_caption;
  bool m_complete = false;
};
