/*
 * Runs the instrument's text file protocol over one socket channel, one operation at a time. A
 * Start method checks its arguments, sets the operation state and sends the first command line.
 * OnAscii collects incoming lines until a line that is exactly OK closes a reply. DispatchReply
 * then routes that reply, by the current state, to a handler that sends the next FREAD, FWRITE or
 * FCLOSE, until the FCLOSE reply ends the operation with OperationDone. Error replies, failed
 * checks and exceptions all end in Reset, which discards the local file, returns to OpNone and
 * closes a remote file left open.
 */
#include "link/clsFileProtocolAscii.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "link/clsSocket.h"
#include "link/clsTransport.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

constexpr const char* kSource = "clsFileProtocolAscii";
const std::string kCrLf = "\r\n";

// Value of one hexadecimal digit in either case, e.g. 'b' gives 11; any other character gives -1,
// which every caller turns into Type mismatch.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A hexadecimal number of the instrument: 1 to 8 digits; anything else raises Type mismatch,
// a value beyond 32 bits signed raises Overflow.
int32_t ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) throw Error::Runtime(RtErr::TypeMismatch, kSource);
  uint32_t v = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) throw Error::Runtime(RtErr::TypeMismatch, kSource);
    v = v * 16 + static_cast<uint32_t>(d);
  }
  // At most eight digits keep the unsigned accumulator from wrapping: "7FFFFFFF" gives 2147483647,
  // while "80000000" is refused here.
  if (v > 0x7FFFFFFFu) throw Error::Runtime(RtErr::Overflow, kSource);
  return static_cast<int32_t>(v);
}

// Two uppercase digits per byte, high half first: {0x1F, 0xA0} gives "1FA0"; an empty span gives
// an empty string.
std::string HexBytes(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out(bytes.size() * 2, '0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  return out;
}

// Plain byte sum kept to its low 16 bits: 300 bytes of 0xFF sum to 76500, reported as 10964.
// FWRITE lines and FREAD replies both carry this sum.
uint32_t Sum16(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (uint8_t b : bytes) sum += b;
  return sum & 0xFFFF;
}

// The test against '\0' is needed because strchr also finds the string's terminating null.
bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr(".!#$%&'()-@^_`{}~", c) != nullptr;
}

// The second line of a failed command is the word ERROR, alone or followed by its reason; a
// directory entry such as "ERRORS.LOG ..." is no failure.
bool IsErrorLine(const std::string& line) {
  // Works on the upper-cased line from DispatchReply. "ERROR: NO FILE" counts because ':' is no
  // name character; "ERRORS.LOG" does not, because 'S' is one.
  if (line.compare(0, 5, "ERROR") != 0) return false;
  return line.size() == 5 || !IsNameChar(line[5]);
}

// symlink_status counts a dangling link as present. The error_code form makes a path that cannot
// be examined report false instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

// The transport may stay null until SetTransport; OpenConnection checks it.
clsFileProtocolAscii::clsFileProtocolAscii(std::shared_ptr<clsTransport> transport)
    : WriteLocal([](clsFile& file, int32_t count, const uint8_t* bytes) { return file.FWrite(count, bytes); }),
      m_transport(std::move(transport)) {}

// The channel goes first, so no socket event reaches the object while it is torn down. A failed
// discard is swallowed because a destructor must not throw.
clsFileProtocolAscii::~clsFileProtocolAscii() {
  CloseConnection();
  try {
    DiscardLocalFile();
  } catch (...) {
  }
}

// Closing first drops the old socket's subscriptions, so text still arriving on an old channel
// never reaches this object's handlers.
void clsFileProtocolAscii::OpenConnection(int32_t port) {
  CloseConnection();
  if (!m_transport) throw Error::Runtime(RtErr::ObjectNotSet, std::string(kSource) + ".OpenConnection");
  // Replies arrive only through later service ticks, so nothing is missed by subscribing after
  // the channel was asked to open.
  m_socket = m_transport->CreateSocket(port, 3);
  m_connectSub = m_socket->Connect.Subscribe([this](int32_t mode) { OnConnect(mode); });
  m_asciiSub = m_socket->AsciiPacket.Subscribe([this](int32_t, const std::string& text) { OnAscii(text); });
}

// No OnConnect(0) cleanup runs here, because the subscription is gone before the socket is
// released.
void clsFileProtocolAscii::CloseConnection() {
  m_connectSub.Reset();
  m_asciiSub.Reset();
  m_socket.reset();
}

void clsFileProtocolAscii::SetRemoteConnected(int32_t mode) {
  m_remoteConnected = mode;
  RemoteConnect(mode);
}

void clsFileProtocolAscii::SetOperationCommand(const std::string& command) {
  m_operationCommand = command;
  OperationCommandEvent(command);
}

void clsFileProtocolAscii::SetOperationState(int32_t state) {
  m_operationState = state;
  m_elapsedMs = 0;
  OperationStateEvent(state);
}

void clsFileProtocolAscii::SetFileSysConnected(bool connected) {
  m_fileSysConnected = connected;
  FileSysConnect(connected);
}

// Listeners get (0, v) at once, so each transfer's progress starts from zero.
void clsFileProtocolAscii::SetBytesTodo(int32_t v) {
  m_bytesTodo = v;
  m_bytesDone = 0;
  BytesDone(m_bytesDone, m_bytesTodo);
}

void clsFileProtocolAscii::SetBytesDone(int32_t v) {
  m_bytesDone = v;
  BytesDone(m_bytesDone, m_bytesTodo);
}

// "A.TXT" passes, while ".", "..", "MY FILE" (it has a blank) and any 256-character name fail.
bool clsFileProtocolAscii::IsValidRemoteName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  bool onlyDots = true;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
    if (c != '.') onlyDots = false;
  }
  return !onlyDots;
}

void clsFileProtocolAscii::CheckRemoteName(const std::string& name, const char* source) const {
  if (IsValidRemoteName(name)) return;
  std::string shown;
  for (char c : name) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  throw Error::Object(0, std::string(kSource) + "." + source, "Invalid remote file name: \"" + shown + "\"");
}

// The word is published before the channel check, so a closed channel raises Object not set with
// OperationCommand already set. The line goes out with CRLF appended.
void clsFileProtocolAscii::SendCommand(const std::string& word, const std::string& line) {
  SetOperationCommand(word);
  if (!m_socket) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  m_socket->SendAscii(line + kCrLf);
}

void clsFileProtocolAscii::StartFatt() {
  SetOperationState(OpFatt);
  SendCommand("FATT", "FATT " + std::to_string(ProtocolVersion));
}

void clsFileProtocolAscii::StartFormat(int32_t formatParameter) {
  SetOperationState(OpFormat);
  SendCommand("FFORMAT", "FFORMAT " + HexStr(formatParameter));
}

void clsFileProtocolAscii::StartDir() {
  SetOperationState(OpDir);
  SendCommand("FFREESPACE", "FFREESPACE");
}

// The name is checked before anything changes. Only the clsFile object is prepared here; the local
// file is opened on the FOPEN reply, so an existing file is refused only after the remote open
// succeeded.
void clsFileProtocolAscii::StartReadFile(const std::string& localFileName, const std::string& remoteFileName,
                                         int32_t byteCount, bool overWrite) {
  CheckRemoteName(remoteFileName, "StartReadFile");
  DiscardLocalFile();
  m_localFile = std::make_unique<clsFile>();
  m_localFile->SetFileName(localFileName);
  m_overWrite = overWrite;
  SetOperationState(OpReadFile);
  SetBytesTodo(byteCount);
  SendCommand("FOPEN", "FOPEN " + remoteFileName + " " + HexStr(1));
}

void clsFileProtocolAscii::StartReadData(const std::string& remoteFileName, int32_t byteCount) {
  CheckRemoteName(remoteFileName, "StartReadData");
  // At least one byte is required; byteCount then bounds the buffer in HandleReadData.
  if (byteCount < 1) throw Error::Runtime(RtErr::SubscriptOutOfRange, std::string(kSource) + ".StartReadData");
  SetOperationState(OpReadData);
  SetBytesTodo(byteCount);
  m_readBuffer.clear();
  SendCommand("FOPEN", "FOPEN " + remoteFileName + " " + HexStr(1));
}

void clsFileProtocolAscii::StartDeleteFile(const std::string& remoteFileName) {
  CheckRemoteName(remoteFileName, "StartDeleteFile");
  SetOperationState(OpDeleteFile);
  SetBytesTodo(0);
  SendCommand("FDEL", "FDEL " + remoteFileName);
}

void clsFileProtocolAscii::StartWriteFile(const std::string& localFileName, const std::string& remoteFileName,
                                          bool overWrite) {
  CheckRemoteName(remoteFileName, "StartWriteFile");
  // The file is opened and sized before the current local file is discarded or any state changes.
  // A missing or unreadable file therefore raises with the running operation untouched.
  auto file = std::make_unique<clsFile>();
  file->SetFileName(localFileName);
  file->FOpen(GENERIC_READ, OPEN_EXISTING);
  const int64_t size = file->FileSize();
  // Byte counts are int32_t, so a file above 2147483647 bytes is closed and refused.
  if (size > 0x7FFFFFFF) {
    file->FClose();
    throw Error::Runtime(RtErr::Overflow, std::string(kSource) + ".StartWriteFile");
  }
  DiscardLocalFile();
  m_localFile = std::move(file);
  SetOperationState(OpWriteFile);
  SetBytesTodo(static_cast<int32_t>(size));
  SendCommand("FOPEN", "FOPEN " + remoteFileName + " " + HexStr(overWrite ? 0xA : 0x6));
}

void clsFileProtocolAscii::StartWriteData(const std::string& remoteFileName, std::span<const uint8_t> data,
                                          int32_t byteCount, bool overWrite) {
  CheckRemoteName(remoteFileName, "StartWriteData");
  if (byteCount < 0 || static_cast<size_t>(byteCount) > data.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, std::string(kSource) + ".StartWriteData");
  SetOperationState(OpWriteData);
  // The bytes are copied, so the caller's buffer need not outlive the transfer; SendNextDataChunk
  // reads from this copy.
  m_writeBlock.assign(data.begin(), data.begin() + byteCount);
  SetBytesTodo(byteCount);
  SendCommand("FOPEN", "FOPEN " + remoteFileName + " " + HexStr(overWrite ? 0xA : 0x6));
}

void clsFileProtocolAscii::Timer(int16_t intervalMs) {
  // Ticks count only while an operation runs. The count restarts on every state change and every
  // accepted reply; with 100 ms ticks, the 50th tick without a reply ends the operation with
  // "Timeout 5000 ms".
  if (m_operationState == OpNone) return;
  m_elapsedMs += intervalMs;
  if (m_elapsedMs < TimeoutMs) return;
  const int32_t elapsed = m_elapsedMs;
  m_elapsedMs = 0;
  ErrorMessage("Timeout " + std::to_string(elapsed) + " ms");
  Reset();
}

void clsFileProtocolAscii::OnConnect(int32_t mode) {
  if (mode != 0) {
    // Sizes come from the negotiated packet sizes. An RxPacketSize of 128 gives 128 / 2 - 16 = 48
    // bytes per FWRITE; one of 16 gives -8, clamped to 1.
    m_remoteReadSize = 2 * m_socket->TxPacketSize();
    // Never below one byte: a write size of nothing would "complete" a file without sending it.
    const int32_t writeSize = CLng(static_cast<double>(m_socket->RxPacketSize()) / 2.0 - 16.0);
    m_remoteWriteSize = writeSize < 1 ? 1 : writeSize;
    SetRemoteConnected(mode);
    // Passing through OpNone lets listeners see any old operation end before the handshake state
    // begins.
    SetOperationState(OpNone);
    SetOperationCommand("");
    SetOperationState(OpFatt);
    try {
      SendCommand("FATT", "FATT " + std::to_string(ProtocolVersion));
    } catch (...) {
      Failure(CurrentError(kSource));
    }
  } else {
    // A transfer cut off by the lost channel is a failure: said so, and no partial local file
    // is left to be taken for a complete one.
    const bool running = m_operationState != OpNone && m_operationState != OpFatt;
    m_receiveBuffer.clear();
    m_remoteFileOpen = false;
    try {
      DiscardLocalFile();
    } catch (...) {
    }
    m_remoteReadSize = 0;
    m_remoteWriteSize = 0;
    SetRemoteConnected(0);
    SetFileSysConnected(false);
    SetOperationState(OpNone);
    SetOperationCommand("");
    if (running) {
      ErrorMessage("Connection lost");
      ResetStates();
    }
  }
  SocketConnect(mode);
}

void clsFileProtocolAscii::OnAscii(const std::string& text) {
  // Text outside an operation is dropped, such as the reply to the FCLOSE that Reset sends.
  if (m_operationState == OpNone) return;
  // Each socket message is taken as one line and re-terminated with CRLF, so reply ends can be
  // found by searching.
  m_receiveBuffer += text + kCrLf;
  // A reply ends at a line that is exactly "OK".
  for (;;) {
    size_t ok = std::string::npos;
    // Buffer FDEL CRLF OK CRLF has the CRLF before OK at 4, so ok is 6. The block is then the
    // first 8 characters (FDEL CRLF OK) and 10 characters are erased. A reply that is only OK
    // matches at 0. The loop continues while complete replies remain, and a Reset inside a handler
    // empties the buffer.
    if (m_receiveBuffer.compare(0, 4, "OK\r\n") == 0) ok = 0;
    else if (size_t p = m_receiveBuffer.find("\r\nOK\r\n"); p != std::string::npos) ok = p + 2;
    if (ok == std::string::npos) return;
    std::string block = m_receiveBuffer.substr(0, ok + 2);
    m_receiveBuffer.erase(0, ok + 4);
    if (!block.empty()) DispatchReply(block);
  }
}

void clsFileProtocolAscii::DispatchReply(const std::string& block) {
  SetOperationCommand("");
  // Upper-casing makes command words and ERROR match in any case; RemoteError still gets the raw
  // block. The last line is always OK, so a bare OK gives fewer than two lines and counts as an
  // error.
  const std::vector<std::string> lines = Split(UCase(block), kCrLf);
  if (lines.size() < 2 || IsErrorLine(lines[1])) {
    SetOperationState(OpNone);
    RemoteError(block);
    return;
  }
  // Only an accepted reply restarts the timeout. A handler's exception becomes Failure, which
  // resets the operation.
  m_elapsedMs = 0;
  try {
    HandleReply(lines);
  } catch (...) {
    Failure(CurrentError(kSource));
  }
}

void clsFileProtocolAscii::HandleReply(const std::vector<std::string>& lines) {
  // The running operation picks the handler, and inside it the echoed command word picks the step.
  // A reply with an unexpected word changes nothing and leaves the timeout to end the operation.
  switch (m_operationState) {
    case OpFatt: HandleFatt(lines); break;
    case OpDir: HandleDir(lines); break;
    case OpReadFile: HandleReadFile(lines); break;
    case OpWriteFile: HandleWriteFile(lines); break;
    case OpDeleteFile:
      if (lines[0] == "FDEL") {
        SetOperationState(OpNone);
        OperationDone(OpDeleteFile);
      }
      break;
    case OpReadData: HandleReadData(lines); break;
    case OpWriteData: HandleWriteData(lines); break;
    case OpFormat:
      if (lines[0] == "FFORMAT") SetOperationState(OpNone);
      break;
    default: break;
  }
}

void clsFileProtocolAscii::HandleFatt(const std::vector<std::string>& lines) {
  const std::string& command = lines[0];
  if (command == "FATT") {
    // A FATT reply needs the version line besides FATT and OK.
    if (lines.size() < 3) throw Error::Object(0, kSource, "Invalid Remote Protocol");
    const std::vector<std::string> words = Split(lines[1], " ");
    // The version is the first word of the second line, in hexadecimal: "5" or "00000005" is
    // accepted, while "4" raises an object error that Failure reports.
    const int32_t version = ParseHex(words.empty() ? std::string() : words[0]);
    m_fileSysVersion = version;
    if (version < ProtocolVersion)
      throw Error::Object(0, kSource, "Invalid Remote Protocol: " + std::to_string(version));
    SetFileSysConnected(true);
  } else if (command == "FOPEN" || command == "FWRITE" || command == "FREAD" || command == "FSEEK") {
    // A file was left open by an earlier run.
    m_remoteFileOpen = false;
    SendCommand("FCLOSE", "FCLOSE");
  } else if (command == "FCLOSE") {
    m_remoteFileOpen = false;
  }
  SetOperationState(OpNone);
}

void clsFileProtocolAscii::HandleDir(const std::vector<std::string>& lines) {
  // A directory takes two replies in OpDir: FFREESPACE's second line holds the free bytes in
  // hexadecimal, and FDIR is sent next.
  if (lines[0] == "FFREESPACE") {
    m_freeSpace = ParseHex(lines[1]);
    SendCommand("FDIR", "FDIR");
  } else if (lines[0] == "FDIR") {
    if (lines.size() <= 2) {
      SetOperationState(OpNone);
      return;
    }
    // Entries are the lines between FDIR and the final OK. Blank lines are skipped, fewer than
    // four fields raise Subscript out of range, and fields past the fifth are ignored.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      const std::vector<std::string> f = Split(lines[i], " ");
      if (f.empty() || f[0].empty()) continue;
      if (f.size() < 4) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
      // With four fields, e.g. "A.TXT 1F 5A21 20", the fourth is passed as the attributes and the
      // time as "0000".
      if (f.size() > 4) FileFound(f[0], f[1], f[2], f[3], f[4]);
      else FileFound(f[0], f[1], f[2], "0000", f[3]);
    }
    SetOperationState(OpNone);
    OperationDone(OpDir);
  }
}

bool clsFileProtocolAscii::DecodeRead(const std::vector<std::string>& lines, std::vector<uint8_t>& bytes) const {
  // The line holds the data in hexadecimal, then its sum. "0102FF 0102" gives bytes 01 02 FF,
  // whose sum 258 is 0x102, so the result is true. An odd trailing digit is ignored.
  const std::vector<std::string> parts = Split(lines[1], " ");
  const std::string data = parts.empty() ? std::string() : parts[0];
  const size_t count = data.size() / 2;
  bytes.assign(count, 0);
  // Empty data ends the file, and its sum is not checked.
  if (count == 0) return true;
  for (size_t i = 0; i < count; ++i) {
    int hi = HexDigit(data[2 * i]), lo = HexDigit(data[2 * i + 1]);
    if (hi < 0 || lo < 0) throw Error::Runtime(RtErr::TypeMismatch, kSource);
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  const int32_t sum = ParseHex(parts.size() > 1 ? parts[1] : std::string());
  return static_cast<uint32_t>(sum) == Sum16(bytes);
}

void clsFileProtocolAscii::SendReadCommand() { SendCommand("FREAD", "FREAD " + HexStr(m_remoteReadSize)); }

void clsFileProtocolAscii::HandleReadFile(const std::vector<std::string>& lines) {
  const std::string& command = lines[0];
  if (command == "FOPEN") {
    m_remoteFileOpen = true;
    // A new file only: one already there is refused before anything is written.
    if (!m_overWrite && Exists(m_localFile->FileName())) throw Error::System(EEXIST, "clsFile.FOpen");
    m_localFile->FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    SendReadCommand();
  } else if (command == "FREAD") {
    std::vector<uint8_t> bytes;
    const bool sumOk = DecodeRead(lines, bytes);
    const int32_t count = static_cast<int32_t>(bytes.size());
    // Progress counts the piece before its checksum is checked.
    SetBytesDone(AddI32(m_bytesDone, count));
    if (count >= 1) {
      if (!sumOk) {
        // Nothing more is asked for; the timeout ends the transfer.
        ErrorMessage("Checksum error");
        return;
      }
      int32_t written = 0;
      try {
        // Only a full-disk error becomes a short write (written stays 0); any other error goes on
        // to Failure.
        written = WriteLocal(*m_localFile, count, bytes.data());
      } catch (const Error& e) {
        if (e.Number != ENOSPC) throw;
      }
      if (written < count) {
        ErrorMessage("Local disk full");
        Reset();
        return;
      }
    }
    // A full piece means more may follow; a shorter one, even an empty one, is the end. With a
    // read size of 32, a 70-byte file comes as 32, 32, then 6 and FCLOSE.
    if (count >= m_remoteReadSize) SendReadCommand();
    else SendCommand("FCLOSE", "FCLOSE");
  } else if (command == "FCLOSE") {
    m_remoteFileOpen = false;
    // A short file is refused before CloseLocalFile could put it in place.
    if (ShortRead()) return;
    CloseLocalFile();
    SetOperationState(OpNone);
    OperationDone(OpReadFile);
  }
}

bool clsFileProtocolAscii::ShortRead() {
  // 70 of 100 bytes gives "Short read: 70 of 100 bytes" and resets. More bytes than announced are
  // accepted.
  if (m_bytesDone >= m_bytesTodo) return false;
  ErrorMessage("Short read: " + std::to_string(m_bytesDone) + " of " + std::to_string(m_bytesTodo) + " bytes");
  Reset();
  return true;
}

void clsFileProtocolAscii::HandleReadData(const std::vector<std::string>& lines) {
  const std::string& command = lines[0];
  if (command == "FOPEN") {
    m_remoteFileOpen = true;
    m_readBuffer.clear();
    SendReadCommand();
  } else if (command == "FREAD") {
    std::vector<uint8_t> bytes;
    const bool sumOk = DecodeRead(lines, bytes);
    // Unlike a read into a file, an overshoot is refused before anything is stored, so ReadData
    // never exceeds byteCount.
    if (static_cast<int64_t>(m_bytesDone) + static_cast<int64_t>(bytes.size()) > m_bytesTodo)
      throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
    if (!sumOk) {
      // A bad sum here ends the read at once, without waiting for the timeout.
      RemoteError("Checksum error");
      return;
    }
    m_readBuffer.insert(m_readBuffer.end(), bytes.begin(), bytes.end());
    const int32_t count = static_cast<int32_t>(bytes.size());
    SetBytesDone(m_bytesDone + count);
    if (count >= m_remoteReadSize) SendReadCommand();
    else SendCommand("FCLOSE", "FCLOSE");
  } else if (command == "FCLOSE") {
    m_remoteFileOpen = false;
    if (ShortRead()) return;
    SetOperationState(OpNone);
    OperationDone(OpReadData);
  }
}

void clsFileProtocolAscii::SendWriteChunk(std::span<const uint8_t> chunk) {
  SendCommand("FWRITE", "FWRITE " + HexBytes(chunk) + " " + HexStr(static_cast<int32_t>(Sum16(chunk)), 4));
}

void clsFileProtocolAscii::SendNextFileChunk() {
  // m_chunkLength records this FWRITE's byte count for the reply's check. At end of file it is 0
  // and the remote file is closed, so an empty local file sends only FOPEN and FCLOSE.
  std::vector<uint8_t> chunk(static_cast<size_t>(m_remoteWriteSize));
  m_chunkLength = m_localFile->FRead(m_remoteWriteSize, chunk.data());
  if (m_chunkLength == 0) {
    SendCommand("FCLOSE", "FCLOSE");
    return;
  }
  SendWriteChunk(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(m_chunkLength)));
}

int32_t clsFileProtocolAscii::WrittenCount(const std::vector<std::string>& lines) const {
  const int32_t written = ParseHex(lines[1]);
  // With a 48-byte chunk, a reply of 30 (48) passes and 31 (49) raises an object error.
  if (written > m_chunkLength) throw Error::Object(0, kSource, "Invalid write count: " + lines[1]);
  return written;
}

void clsFileProtocolAscii::HandleWriteFile(const std::vector<std::string>& lines) {
  const std::string& command = lines[0];
  if (command == "FOPEN") {
    m_remoteFileOpen = true;
    SendNextFileChunk();
  } else if (command == "FWRITE") {
    const int32_t written = WrittenCount(lines);
    SetBytesDone(AddI32(m_bytesDone, written));
    if (written < m_chunkLength) {
      RemoteError("Remote disk full");
      return;
    }
    // A short chunk means the local file ended. With a write size of 48, a 100-byte file goes 48,
    // 48, 4, then FCLOSE; a 96-byte file needs a third read of 0 bytes first.
    if (m_chunkLength < m_remoteWriteSize) SendCommand("FCLOSE", "FCLOSE");
    else SendNextFileChunk();
  } else if (command == "FCLOSE") {
    m_remoteFileOpen = false;
    CloseLocalFile();
    SetOperationState(OpNone);
    OperationDone(OpWriteFile);
  }
}

void clsFileProtocolAscii::SendNextDataChunk() {
  // The next piece starts where the instrument's confirmed count ends, so a partly written piece
  // is resent from its first unwritten byte. 100 bytes with a write size of 48 go 48, 48, 4, then
  // FCLOSE; a byteCount of 0 closes right after FOPEN.
  int32_t chunk = m_bytesTodo - m_bytesDone;
  if (chunk > m_remoteWriteSize) chunk = m_remoteWriteSize;
  m_chunkLength = chunk > 0 ? chunk : 0;
  if (chunk <= 0) {
    SendCommand("FCLOSE", "FCLOSE");
    return;
  }
  SendWriteChunk(std::span<const uint8_t>(m_writeBlock).subspan(static_cast<size_t>(m_bytesDone),
                                                                  static_cast<size_t>(chunk)));
}

void clsFileProtocolAscii::HandleWriteData(const std::vector<std::string>& lines) {
  const std::string& command = lines[0];
  if (command == "FOPEN") {
    m_remoteFileOpen = true;
    SendNextDataChunk();
  } else if (command == "FWRITE") {
    const int32_t written = WrittenCount(lines);
    SetBytesDone(m_bytesDone + written);
    // Only a write of nothing while bytes remain counts as a full disk; a partial write continues
    // from the confirmed offset.
    if (written == 0 && m_bytesDone < m_bytesTodo) {
      RemoteError("Remote disk full");
      return;
    }
    SendNextDataChunk();
  } else if (command == "FCLOSE") {
    m_remoteFileOpen = false;
    SetOperationState(OpNone);
    OperationDone(OpWriteData);
  }
}

void clsFileProtocolAscii::RemoteError(const std::string& text) {
  SetOperationCommand("ERROR");
  const std::vector<std::string> lines = Split(text, kCrLf);
  std::string message;
  // Three or more lines are shown as command and reason, e.g. FDEL and ERROR NO FILE. Shorter
  // text, such as "Checksum error", is shown whole.
  if (lines.size() < 3) message = "Remote Error: " + kCrLf + kCrLf + text;
  else message = "Remote Error in " + kCrLf + kCrLf + lines[0] + ": " + kCrLf + kCrLf + lines[1];
  ErrorMessage(message);
  Reset();
}

void clsFileProtocolAscii::Failure(const Error& e) {
  // The refused download target gets a short message. Any other error is queued with its number,
  // description and source, which defaults to this class.
  if (e.Number == EEXIST) ErrorMessage("File already exists");
  else QueueErrorReport(e.Number, e.Description, e.Source.empty() ? kSource : e.Source);
  Reset();
}

void clsFileProtocolAscii::Reset() {
  // The order matters. Clearing the buffer keeps a half-received reply from joining a later one.
  // Setting OpNone before sending FCLOSE makes OnAscii drop that FCLOSE's reply. ResetStates comes
  // last.
  m_receiveBuffer.clear();
  try {
    DiscardLocalFile();
  } catch (...) {
  }
  SetOperationState(OpNone);
  if (m_remoteFileOpen) {
    m_remoteFileOpen = false;
    try {
      // On a closed channel this send raises; the error is ignored so the reset still finishes.
      SendCommand("FCLOSE", "FCLOSE");
    } catch (...) {
    }
  }
  ResetStates();
}

void clsFileProtocolAscii::CloseLocalFile() {
  if (!m_localFile) return;
  try {
    // The pointer is released even when FClose raises, and the error is passed on, e.g. from
    // HandleReadFile to Failure.
    m_localFile->FClose();
  } catch (...) {
    m_localFile.reset();
    throw;
  }
  m_localFile.reset();
}

void clsFileProtocolAscii::DiscardLocalFile() {
  if (!m_localFile) return;
  // The member is emptied before FDiscard runs, so it is null even if FDiscard raises; the file
  // object is destroyed on return.
  std::unique_ptr<clsFile> file = std::move(m_localFile);
  file->FDiscard();
}
