#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/Event.h"

class clsFile;
class clsSocket;
class clsTransport;

// The client of the instrument's text protocol for its file store, over a channel of its own:
// sends one command line at a time, joins the reply lines, checks them and drives one operation at
// a time through its steps (handshake, directory with free space, reading a remote file into a
// local file or into memory, writing a local file or a memory block, deleting, formatting).
// Progress and results are events for the owner; the owner calls Timer periodically so that an
// unanswered command ends in a timeout.
//
// Local files are written under a temporary name and put in place only when the transfer has
// completed; a transfer that fails in any way leaves no partial file behind.
class clsFileProtocolAscii {
 public:
  enum Operation : int32_t {
    OpNone = 0, OpFatt = 1, OpDir = 2, OpReadFile = 3, OpWriteFile = 4, OpDeleteFile = 5, OpReadData = 6,
    OpWriteData = 7, OpFormat = 8
  };
  // The protocol version this client speaks; an instrument reporting less is refused.
  static constexpr int32_t ProtocolVersion = 5;
  // Longest wait (ms of Timer calls) for a reply.
  static constexpr int32_t TimeoutMs = 5000;

  // transport: the program's transport, on which OpenConnection opens the channel.
  explicit clsFileProtocolAscii(std::shared_ptr<clsTransport> transport = nullptr);
  ~clsFileProtocolAscii();
  clsFileProtocolAscii(const clsFileProtocolAscii&) = delete;
  clsFileProtocolAscii& operator=(const clsFileProtocolAscii&) = delete;

  void SetTransport(std::shared_ptr<clsTransport> transport) { m_transport = std::move(transport); }
  // The channel, or none while closed.
  std::shared_ptr<clsSocket> Socket() const { return m_socket; }
  // Releases the channel and opens a new one on port (send and receive); its connect starts the
  // handshake. Without a transport raises Object not set.
  void OpenConnection(int32_t port);
  // Releases the channel; the states keep their values until the next OpenConnection.
  void CloseConnection();
  // To be called periodically with the ms since the last call: ends an unanswered operation after
  // TimeoutMs.
  void Timer(int16_t intervalMs);

  int32_t RemoteConnected() const { return m_remoteConnected; }
  void SetRemoteConnected(int32_t mode);
  const std::string& OperationCommand() const { return m_operationCommand; }
  void SetOperationCommand(const std::string& command);
  int32_t OperationState() const { return m_operationState; }
  // Also restarts the timeout count.
  void SetOperationState(int32_t state);
  bool FileSysConnected() const { return m_fileSysConnected; }
  void SetFileSysConnected(bool connected);
  int32_t FileSysVersion() const { return m_fileSysVersion; }
  void SetFileSysVersion(int32_t v) { m_fileSysVersion = v; }
  // Bytes asked for per read command / sent per write command; 0 until the channel connects.
  int32_t RemoteReadSize() const { return m_remoteReadSize; }
  void SetRemoteReadSize(int32_t v) { m_remoteReadSize = v; }
  int32_t RemoteWriteSize() const { return m_remoteWriteSize; }
  void SetRemoteWriteSize(int32_t v) { m_remoteWriteSize = v; }
  // Free bytes the instrument's file store reported.
  int32_t FreeSpace() const { return m_freeSpace; }
  void SetFreeSpace(int32_t v) { m_freeSpace = v; }
  // Size of the transfer; setting it also sets the bytes done to 0.
  int32_t BytesTodo() const { return m_bytesTodo; }
  void SetBytesTodo(int32_t v);
  // A copy of the bytes a read into memory has collected.
  std::vector<uint8_t> ReadData() const { return m_readBuffer; }
  static constexpr int32_t FormatParameter = 0x56;
  static constexpr int32_t FormatParameterDummy = 0x11;

  // The Start operations send the operation's first command; the owner starts one at a time.
  // Every remote file name is checked first: one with a blank, a control character or a
  // character outside the instrument's name set is refused (object error, nothing sent).
  void StartFatt();
  void StartFormat(int32_t formatParameter);
  void StartDir();
  // Reads the remote file into a new local file (replacing one only with overWrite); byteCount
  // is the size the listing gave, and a remote file that turns out shorter fails as a short read.
  void StartReadFile(const std::string& localFileName, const std::string& remoteFileName, int32_t byteCount,
                     bool overWrite);
  // Reads the remote file (byteCount at least 1, its listed size) into ReadData.
  void StartReadData(const std::string& remoteFileName, int32_t byteCount);
  void StartDeleteFile(const std::string& remoteFileName);
  // The local file must exist and be readable (its error is raised before anything is sent).
  void StartWriteFile(const std::string& localFileName, const std::string& remoteFileName, bool overWrite);
  // Writes the first byteCount bytes of data.
  void StartWriteData(const std::string& remoteFileName, std::span<const uint8_t> data, int32_t byteCount,
                      bool overWrite);

  // Whether a name can be given to the instrument: 1 to 255 characters of letters, digits, "."
  // and ! # $ % & ' ( ) - @ ^ _ ` { } ~, not only dots.
  static bool IsValidRemoteName(std::string_view name);

  // The channel came up or went down (after the states were updated): ReadWriteMode.
  Event<int32_t> SocketConnect;
  Event<int32_t> RemoteConnect;
  Event<bool> FileSysConnect;
  Event<const std::string&> OperationCommandEvent;
  Event<int32_t> OperationStateEvent;
  // The running operation was abandoned.
  Event<> ResetStates;
  // A failure to show: Message.
  Event<const std::string&> ErrorMessage;
  // Progress: BytesDone, BytesTodo.
  Event<int32_t, int32_t> BytesDone;
  // One directory entry: FileName, Size, DDate, DTime, Attributes (size, date and time as
  // hexadecimal text; date and time in the FAT layouts).
  Event<const std::string&, const std::string&, const std::string&, const std::string&, const std::string&> FileFound;
  // The operation of that state finished.
  Event<int32_t> OperationDone;

  // Writes a downloaded piece to the local file and returns the bytes written: clsFile::FWrite
  // unless replaced (a test stands in a full disk there, which no file system here can show).
  std::function<int32_t(clsFile&, int32_t, const uint8_t*)> WriteLocal;

 private:
  void SendCommand(const std::string& word, const std::string& line);
  void CheckRemoteName(const std::string& name, const char* source) const;
  void OnConnect(int32_t mode);
  void OnAscii(const std::string& text);
  void DispatchReply(const std::string& block);
  void HandleReply(const std::vector<std::string>& lines);
  void HandleFatt(const std::vector<std::string>& lines);
  void HandleDir(const std::vector<std::string>& lines);
  void HandleReadFile(const std::vector<std::string>& lines);
  void HandleWriteFile(const std::vector<std::string>& lines);
  void HandleReadData(const std::vector<std::string>& lines);
  void HandleWriteData(const std::vector<std::string>& lines);
  // FREAD's line 2: the bytes, after their sum was checked; false on a sum mismatch.
  bool DecodeRead(const std::vector<std::string>& lines, std::vector<uint8_t>& bytes) const;
  void SendReadCommand();
  void SendWriteChunk(std::span<const uint8_t> chunk);
  void SendNextFileChunk();
  void SendNextDataChunk();
  // The written count of an FWRITE reply; more than was sent is an invalid reply.
  int32_t WrittenCount(const std::vector<std::string>& lines) const;
  // A remote file shorter than announced ends the read as a failure; true when that happened.
  bool ShortRead();
  void SetBytesDone(int32_t v);
  void RemoteError(const std::string& text);
  void Failure(const Error& e);
  void Reset();
  // Closes the local file, putting a completed download in place.
  void CloseLocalFile();
  // Drops the local file; a download's partial file is removed.
  void DiscardLocalFile();

  std::shared_ptr<clsTransport> m_transport;
  std::shared_ptr<clsSocket> m_socket;
  Event<int32_t>::Subscription m_connectSub;
  Event<int32_t, const std::string&>::Subscription m_asciiSub;

  int32_t m_remoteConnected = 0;
  std::string m_operationCommand;
  int32_t m_operationState = OpNone;
  bool m_fileSysConnected = false;
  int32_t m_fileSysVersion = 0;
  int32_t m_remoteReadSize = 0;
  int32_t m_remoteWriteSize = 0;
  int32_t m_freeSpace = 0;
  int32_t m_bytesTodo = 0;
  int32_t m_bytesDone = 0;

  std::string m_receiveBuffer;
  int32_t m_elapsedMs = 0;
  bool m_remoteFileOpen = false;
  std::unique_ptr<clsFile> m_localFile;
  bool m_overWrite = false;
  int32_t m_chunkLength = 0;
  std::vector<uint8_t> m_writeBlock;
  std::vector<uint8_t> m_readBuffer;
};
