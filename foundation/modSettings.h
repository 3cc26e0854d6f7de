#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

class IListView;

// The program's settings in its settings file (IniFileName unless a caller names another file):
// every value is text, numbers in the user's locale form (DecimalSeparator), Booleans True and
// False. CR LF is stored as "?||?" and a double quote as "?QQ?"; a lone CR or LF is written as it
// is. At most 4094 characters of a value are read back.

// A value in its general text form, as the settings file stores it.
class SettingValue {
 public:
  SettingValue() = default;
  SettingValue(const char* text) : m_text(text ? text : "") {}
  SettingValue(std::string_view text) : m_text(text) {}
  SettingValue(const std::string& text) : m_text(text) {}
  SettingValue(bool value) : m_text(value ? "True" : "False") {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  SettingValue(T value) : m_text(std::to_string(value)) {}
  SettingValue(double value);
  SettingValue(float value);

  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

// appName selects nothing (callers pass the program's title); an empty iniFile means IniFileName.
// A write that fails leaves the file as it was; it is logged, and the user is told once per run
// with the file's name and the system's reason.
void SaveIniSetting(std::string_view appName, std::string_view section, std::string_view key,
                    const SettingValue& value, std::string_view iniFile = {});
// The stored text, or the default's text when the file, section or key is missing.
std::string GetIniSetting(std::string_view appName, std::string_view section, std::string_view key,
                          const SettingValue& defaultValue = {}, std::string_view iniFile = {});

// While it lives, the saves to its file (IniFileName when empty) are collected and the file is
// written once when it ends: a kill or a failure leaves the old file or the new one whole, never a
// mix of the two. Reads of that file see the values saved so far. Groups of one file nest: an
// inner group joins the outer one. The file is read when the (outermost) group begins.
class IniSaveGroup {
 public:
  explicit IniSaveGroup(std::string_view iniFile = {});
  ~IniSaveGroup();
  IniSaveGroup(const IniSaveGroup&) = delete;
  IniSaveGroup& operator=(const IniSaveGroup&) = delete;

 private:
  std::string m_file;
};

// Forgets that the user was told of settings that could not be saved (a new run, as tests need).
void ResetSettingsReports();

// The settings' text back to numbers and Booleans in the user's locale; text that is no number
// (also the empty text) raises Type mismatch, a number out of range Overflow.
double SettingToDbl(std::string_view text);
float SettingToSng(std::string_view text);
int32_t SettingToLng(std::string_view text);
int16_t SettingToInt(std::string_view text);
bool SettingToBool(std::string_view text);

// A window as its placement is saved and restored: state 0 normal, 1 minimised, 2 maximised;
// position and size in twips.
class IFormPlacement {
 public:
  virtual ~IFormPlacement() = default;
  virtual std::string Name() const = 0;
  virtual int16_t WindowState() const = 0;
  virtual void SetWindowState(int16_t state) = 0;
  virtual float Left() const = 0;
  virtual float Top() const = 0;
  virtual float Width() const = 0;
  virtual float Height() const = 0;
  virtual void Move(float left, float top) = 0;
  virtual void Move(float left, float top, float width, float height) = 0;
};

// Section = the window's name: "WindowState" (a minimised window as 0), and "Left", "Top",
// "Width", "Height" only while the window is in the normal state.
void SaveFormPlacement(IFormPlacement& form);
// Restores state, then (unless maximised) position and, without positionOnly, size. A position
// outside -400..20000 becomes 100, a size outside 100..30000 becomes 400; a value that is no
// number keeps the window's present one (and is logged).
void LoadFormPlacement(IFormPlacement& form, bool positionOnly = false);

// The section of a control's settings: the owner's text, a blank, the control's name, and a blank
// and the suffix when there is one (no blank after an empty owner text).
std::string ControlKey(std::string_view controlName, std::string_view ownerText, std::string_view suffix = {});
// Column widths ("Width " + the column's key, twips), "Sorted", "SortKey", "SortOrder".
void SaveListViewSettings(IListView& listView, std::string_view ownerText, std::string_view suffix = {});
// Widths default to 1000 and are held to 10..50000; sorting defaults to off, column 0, ascending.
// A value that is no number takes its default (and is logged).
void LoadListViewSettings(IListView& listView, std::string_view ownerText, std::string_view suffix = {});
