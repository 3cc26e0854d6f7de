#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/clsVFWFile.h"
#include "platform/Event.h"

class clsVNASystem;
class clsVNACommand;
class clsTransport;
class clsFileProtocolAscii;

// What the firmware and instrument file manager decides, without its window: the device
// information rows, the enabling of its commands, the upload list and its instrument names, and
// the texts of the instrument file list. The window shows what this holds.
class clsFirmwareManager {
 public:
  clsFirmwareManager();
  ~clsFirmwareManager();
  clsFirmwareManager(const clsFirmwareManager&) = delete;
  clsFirmwareManager& operator=(const clsFirmwareManager&) = delete;

  // One row of the device information list.
  struct InfoRow {
    std::string Item;
    std::string Value;
    bool operator==(const InfoRow&) const = default;
  };
  struct DeviceInfo {
    std::string Caption;
    std::vector<InfoRow> Rows;
  };
  struct Enabling {
    bool SendFiles = false;
    bool SendFirmware = false;
    bool VNAControls = false;
    bool Format = false;
    bool SetSerial = false;
    bool operator==(const Enabling&) const = default;
  };

  // system null: not connected (or no command layer).
  static DeviceInfo BuildDeviceInfo(bool commandLayer, bool connected, const clsVNASystem* system);
  static Enabling BuildEnabling(bool connected, bool bootloader);
  // The bits 0..2 of the port word as "1 x 3".
  static std::string PortsText(int32_t portWord);

  // Instrument file list texts. Fields that are no hexadecimal number give an empty text.
  static std::string FatDateText(std::string_view hexDate);
  static std::string FatTimeText(std::string_view hexTime);
  // Hexadecimal text to a number; false when it is none.
  static bool ParseHex(std::string_view text, int64_t& value);
  // Digits grouped by "," in threes, whatever the locale ("###,###,##0").
  static std::string Grouped(int64_t value);
  // "n Files; s Bytes" CR LF "f bytes free"; sizes that are no number add nothing.
  static std::string FileStatsText(const std::vector<std::string>& hexSizes, int64_t freeSpace);
  // "Image" for VFW, "Properties" for CAL (any case), "DOCUMENT" otherwise.
  static std::string IconFor(std::string_view extension);

  // A name that Save may write inside its folder: not empty, not "." or "..", no "/", "\",
  // NUL or control character.
  static bool IsPlainFileName(std::string_view name);
  // The text Set Serial Nr may send: at most 32 bytes of printable Latin-1 (the text is UTF-8).
  static bool IsValidSerial(std::string_view text);

  // The upload list.
  struct UploadRow {
    std::string Key;  // full local name
    std::unique_ptr<clsVFWFile> File;
    int64_t Size = 0;
    bool Checked = true;
    bool Blue = false;
    // Column texts: "File", "Size", "Type", "Version", "Description", "MinHW", "MaxHW", "FW file".
    std::vector<std::string> Columns() const;
  };
  const std::vector<UploadRow>& UploadRows() const { return m_upload; }
  std::vector<UploadRow>& UploadRows() { return m_upload; }
  // Adds each readable file as a ticked row (a missing one is left out silently, a name already
  // on the list is skipped), then names every row for the instrument. Returns the count added.
  int32_t AddFiles(const std::vector<std::string>& names);
  void ClearUpload() { m_upload.clear(); }
  // VB/VF/VK/VC with a counter per family over the whole list, or the own file name.
  void AssignWriteFiles();

  // The instrument file list.
  struct RemoteRow {
    std::string Key, Base, Ext, Bytes, Date, Time, Attributes, Icon;
    int64_t Size = 0;
    bool SizeValid = false;
    bool Checked = false;
    // 0 black, 0xFF0000 blue (in progress), 255 red (done), as 0xBBGGRR.
    int32_t Colour = 0;
  };
  std::vector<RemoteRow>& RemoteRows() { return m_remote; }
  const std::vector<RemoteRow>& RemoteRows() const { return m_remote; }

  // A progress bar as the window shows it.
  struct Bar {
    int32_t Max = 0, Value = 0;
    bool Visible = false;
  };
  Bar FilesBar, BytesBar;

  // What the window is asked to do beyond redrawing from this object.
  class IView {
   public:
    virtual ~IView() = default;
    virtual void Changed() {}
    // A viewer of its own for the text of that instrument file.
    virtual void ShowViewer(const std::string& name, const std::string& text) = 0;
  };

  // Subscribes to the command layer and opens the file channel on port 300 over the transport.
  void Load(std::shared_ptr<clsVNACommand> command, std::shared_ptr<clsTransport> transport, IView* view = nullptr);
  void Unload();
  bool Loaded = false;

  DeviceInfo Info() const;
  Enabling CurrentEnabling() const;
  bool Connected() const;

  // Commands of the window.
  void cmdRemoteDir_Click();
  void cmdReadFromRemote_Click();
  void cmdViewRemoteFile_Click();
  void cmdDeleteFromRemote_Click();
  void cmdInvertSelection_Click();
  void cmdFormat_Click();
  void cmdSetSerial_Click();
  void cmdReboot_Click();
  void cmdRebootBoot_Click();
  void cmdSendFiles_Click();
  void cmdSendFirmware_Click();
  void cmdClearPCFiles_Click();
  void lvwVNAFiles_DblClick(int32_t row);
  // The 200 ms timer.
  void tmrTimeOut_Timer();
  static constexpr int16_t TimerInterval = 200;
  bool OverwriteRemote = false;

  std::string FileStats;
  bool FileSysReady() const { return m_fileSysReady; }
  int32_t RemoteOperationState() const { return m_remoteOperationState; }
  const std::string& RemoteCommandState() const { return m_remoteCommandState; }
  static std::string OperationStateText(int32_t state);
  int16_t RemoteCurFileIndex() const { return m_remoteCurFileIndex; }
  const std::string& RemoteFileName() const { return m_remoteFileName; }
  int32_t FilesTodo() const { return m_filesTodo; }
  int32_t FilesDone() const { return m_filesDone; }
  int32_t SendFilesTodo() const { return m_sendFilesTodo; }
  int32_t SendFilesDone() const { return m_sendFilesDone; }
  bool RebootAfterSend() const { return m_rebootAfterSend; }
  bool RebootPending() const { return m_rebootPending; }
  int16_t LocalCurFileIndex = 0;
  std::string LocalFile;
  std::string SavePath;
  clsFileProtocolAscii* Protocol() const { return m_protocol.get(); }

 private:
  enum class Run { None, Save, View, Delete };
  void SetFileSysReady(bool v);
  void SetRemoteOperationState(int32_t v);
  void SetRemoteCommandState(const std::string& v);
  void SetFilesTodo(int32_t n);
  void SetFilesDone(int32_t n);
  void SetSendFilesTodo(int32_t n);
  void SetSendFilesDone(int32_t n);
  void SetBytes(int32_t done, int32_t total);
  void SetRemoteCurFileIndex(int32_t i);
  bool FileOpsAllowed() const;
  void StartRun(Run run);
  void RemoteStep();
  void EndRemoteRun();
  bool SendRun();
  void SendStep();
  void EndSendRun();
  void AbandonRuns();
  void OnFileFound(const std::string& name, const std::string& size, const std::string& date, const std::string& time,
                   const std::string& attributes);
  void OnOperationDone(int32_t state);
  void ShowViewer(const std::string& name, const std::vector<uint8_t>& data);
  void Notify();
  static void Critical(const std::string& message);

  std::vector<UploadRow> m_upload;
  std::vector<RemoteRow> m_remote;
  std::shared_ptr<clsVNACommand> m_command;
  std::shared_ptr<clsTransport> m_transport;
  std::unique_ptr<clsFileProtocolAscii> m_protocol;
  IView* m_view = nullptr;
  std::vector<Event<>::Subscription> m_subs;
  std::vector<std::shared_ptr<void>> m_tokens;
  bool m_fileSysReady = false;
  int32_t m_remoteOperationState = 0;
  std::string m_remoteCommandState;
  int16_t m_remoteCurFileIndex = 0;
  std::string m_remoteFileName;
  int32_t m_filesTodo = 0, m_filesDone = 0, m_sendFilesTodo = 0, m_sendFilesDone = 0;
  bool m_rebootAfterSend = false, m_rebootPending = false;
  Run m_run = Run::None;
  bool m_sendRunning = false;
};
