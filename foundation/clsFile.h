#pragma once

#include <any>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Error.h"

class StartedProgram;

// Access and creation values of FOpen, as the callers and stored code pass them.
constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;
constexpr int32_t CREATE_NEW = 1;
constexpr int32_t CREATE_ALWAYS = 2;
constexpr int32_t OPEN_EXISTING = 3;
constexpr int32_t OPEN_ALWAYS = 4;
constexpr int32_t TRUNCATE_EXISTING = 5;
// FSeek move methods.
constexpr int32_t FILE_BEGIN = 0;
constexpr int32_t FILE_CURRENT = 1;
constexpr int32_t FILE_END = 2;

// The one file object: name parts, byte I/O, buffered text writing (AppendChunk) and block-wise
// line reading (ReadLine), time stamps, starting programs and documents.
// Errors: object errors +200..+206 with source "clsFile.<method>", system errors with errno.
//
// A file created with CREATE_ALWAYS (or TRUNCATE_EXISTING) is written under a temporary name
// in the same folder and renamed into place by FClose, so a save that fails half-way never
// destroys the previous file; FDiscard (or an exception unwinding past the object) drops it. A
// linked file stays a link: the file it leads to is replaced. After a failed write the object is
// failed: further writes raise the same error and FClose drops what was written (the old file
// stays whole), closes the handle and raises it. System errors name the file in their text.
class clsFile {
 public:
  clsFile();
  ~clsFile();
  clsFile(const clsFile&) = delete;
  clsFile& operator=(const clsFile&) = delete;

  bool EndOfFile() const { return m_endOfFile; }
  void SetEndOfFile(bool v) { m_endOfFile = v; }

  // Free for the owner; never read by the object.
  std::any Tag;

  std::string FileName();
  void SetFileName(std::string_view value);
  std::string FileTitle();
  void SetFileTitle(std::string_view value);
  std::string FileBase() const { return m_base; }
  void SetFileBase(std::string_view value);
  // Drive and folder; setting adds a trailing "/" when the value ends in neither "/" nor "\".
  std::string FilePath() const { return m_drive + m_folder; }
  void SetFilePath(std::string_view value);
  std::string FileExtension() const { return m_extension; }
  void SetFileExtension(std::string_view value);

  // The named file can be opened for reading (a folder cannot).
  bool FileExists();
  // name with / \ : . * ? < > | and the double quote replaced by "-".
  static std::string FilterName(std::string_view name);

  int32_t FHandle() const { return m_fd; }
  uint32_t AccessMode() const { return m_accessMode; }
  bool IsOpen() const { return m_fd != -1; }

  void FOpen(uint32_t accessMode, int32_t createMode);
  // Size in bytes; opens the file for the call when closed.
  int64_t FileSize();
  int64_t FieldSize() { return FileSize(); }
  void FDelete();
  // Writes the append buffer and closes (renaming a temporary file into place). The handle is
  // closed also when this raises.
  void FClose();
  // Closes without keeping what was written to a temporary name; other files close normally
  // (a failed one without raising).
  void FDiscard();
  void FFlush();

  // Creation (birth time where the file system keeps one, else the last write), last access,
  // last write; local time, whole seconds. Null pointers are skipped.
  void GetTimeStamp(DateValue* creation, DateValue* lastAccess = nullptr, DateValue* lastWrite = nullptr);
  // Sets last access and last write (a zero value takes the one before); Linux cannot set the
  // creation time, which is only checked to be given.
  void SetTimeStamp(DateValue created, DateValue lastAccess = 0, DateValue lastWrite = 0);

  // Moves the file pointer by a non-negative distance; returns the new position.
  int64_t FSeek(int32_t seekMethod, int64_t distance);
  // Next text line: CR ends a line and LFs are dropped; in a file without any CR, LF ends lines.
  // The last line comes with EndOfFile() true.
  std::string ReadLine();
  // The same line into line, reusing its storage: for readers that go through a file line by line.
  void ReadLineInto(std::string& line);
  int32_t FRead(int32_t bytesToRead, uint8_t* buffer);
  int32_t FRead(int32_t bytesToRead, std::vector<uint8_t>& buffer);
  int32_t FWrite(int32_t bytesToWrite, const uint8_t* buffer);
  int32_t FWrite(int32_t bytesToWrite, const std::vector<uint8_t>& buffer);
  // The raw bytes at an absolute offset.
  std::string GetChunk(int64_t offset, int32_t bytesToRead);
  // Appends text through the 10,000-character append buffer; the text lands at the end of the file.
  void AppendChunk(std::string_view chunk);

  // The folder for temporary files, with its trailing "/".
  std::string TempPath() const;

  // Starts the named file as a program with the blank-separated parameters (double quotes group
  // words); no shell is involved. The working folder is workDir, or FilePath when empty. A program
  // that cannot be started raises the system's error with its path.
  void FOpenApplication(int32_t hWnd, std::string_view parameters = {}, std::string_view workDir = {});
  // True while the started program runs after up to milliseconds of waiting; False without one.
  // Every program started here is reaped as soon as it ends (see platform/StartedProgram.h), with
  // or without this call, so none is left behind as a zombie.
  bool WaitForInputIdle(int32_t milliseconds);
  // Opens the named file with appName and the parameters, or with the desktop's handler
  // (xdg-open, which takes the file alone: parameters are not passed) when appName is empty. A
  // program that cannot be started raises +204 with its path and the system's reason.
  void FOpenFileApplication(int32_t hWnd, std::string_view appName = {}, std::string_view parameters = {});
  int32_t TaskId() const { return m_pid; }
  // Another program's windows are not reachable here: no effect, and hWnd is 0.
  void ShowApp(int32_t showType);
  int32_t hWnd() const { return 0; }

 private:
  void RebuildName();
  // The state of a closed file: no handle, reading not started.
  void ResetClosed();
  void WriteAppendBuffer();
  // Records a failed write (the object is failed from now on) and raises it.
  [[noreturn]] void WriteFailed(const char* source, int err);
  bool FillBlock();
  void OpenForCall(bool& opened);
  void Spawn(const std::vector<std::string>& argv, const std::string& workDir, bool searchPath, const char* source,
             bool objectErrorOnFailure);

  std::string m_fullName, m_drive, m_folder, m_base, m_extension, m_title;
  bool m_partsChanged = false;
  int m_fd = -1;
  uint32_t m_accessMode = 0;
  bool m_endOfFile = false;
  bool m_crSeen = false;
  bool m_moveToEnd = false;
  std::string m_tempName;   // set while writing to a temporary name
  std::string m_targetName; // where the temporary file goes on close
  int m_uncaughtAtOpen = 0;
  std::optional<Error> m_writeFailure;  // the first failed write since FOpen
  std::string m_block;
  int64_t m_fileLength = 0;
  int64_t m_consumed = 0;
  size_t m_blockPos = 0;
  // ReadLine's search for the next CR of the block: its index, the block length for none.
  size_t m_nextCr = 0;
  bool m_nextCrKnown = false;
  std::string m_appendBuffer;
  int32_t m_pid = 0;
  std::shared_ptr<StartedProgram> m_program;  // the last program started
};
