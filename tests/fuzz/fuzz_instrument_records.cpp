// Feeds arbitrary bytes as one command message through the codec and hands its payload to the
// record decoder of its command (every decoder when the command is none of theirs); then reads
// the raw bytes as texts and words at every position. Only Error may escape the routines.
#include <cstdint>
#include <memory>
#include <vector>

#include "instrument/clsVNAIdleSample.h"
#include "instrument/clsVNAPort.h"
#include "instrument/clsVNAProtocol.h"
#include "instrument/clsVNASettings.h"
#include "instrument/clsVNASystem.h"
#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"

namespace {

class NullChannel : public IVNAChannel {
 public:
  bool Connected() const override { return true; }
  void SendData(const std::vector<uint8_t>&, int32_t, bool) override {}
};

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const Error&) {
  }
}

void Decode(int32_t command, int32_t channel, int32_t param1, int32_t param2, const std::vector<uint8_t>& d) {
  clsVNASystem sys;
  clsVNASettings settings;
  clsVNAPort port;
  clsVNAIdleSample sample;
  bool any = true;
  switch (command) {
    case 0x0002: Try([&] { sys.PutDeviceInfo(d); }); break;
    case 0x0004: Try([&] { sys.PutHardwareConfig(d); }); break;
    case 0x0005: Try([&] { sys.PutFirmwareVersion(d); }); break;
    case 0x0017: Try([&] { sys.PutUsbConfig(d); }); break;
    case 0x010E: Try([&] { sys.PutVnaConfig(d); }); break;
    case 0x010B: Try([&] { settings.PutSettings(d); }); break;
    case 0x010C: Try([&] { port.PutSettings(d); }); break;
    case 0x0121: Try([&] { sample.PutIdleSample(channel, param1, param2, d); }); break;
    default: any = false;
  }
  if (!any) {
    Try([&] { sys.PutDeviceInfo(d); });
    Try([&] { sys.PutHardwareConfig(d); });
    Try([&] { sys.PutFirmwareVersion(d); });
    Try([&] { sys.PutUsbConfig(d); });
    Try([&] { sys.PutVnaConfig(d); });
    Try([&] { settings.PutSettings(d); });
    Try([&] { port.PutSettings(d); });
    Try([&] { sample.PutIdleSample(channel, param1, param2, d); });
  }
  // Whatever was read writes back as records of their exact sizes.
  std::vector<uint8_t> out;
  Try([&] { sys.GetHardwareConfig(out); });
  Try([&] { sys.GetUsbConfig(out); });
  settings.GetSettings(out);
  port.GetSettings(out);
  Try([&] { sys.CompareFirmware("1.00.283"); });
  for (int16_t k = 0; k < 2; ++k) {
    sample.IQValue(k).AmpDB();
    sample.Rot(k);
  }
  sample.ChannelDiffPhi180();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  auto channel = std::make_shared<NullChannel>();
  clsVNAProtocol protocol;
  protocol.SetSocket(channel);
  protocol.PacketReceived.Connect([](int32_t command, int32_t, int32_t ch, int32_t p1, int32_t p2, int32_t,
                                     const std::vector<uint8_t>& d) { Decode(command, ch, p1, p2, d); });
  channel->DataPacket(400, bytes, static_cast<int32_t>(size));
  // The same bytes with a count that claims less, or more, than the array holds.
  if (size > 0) channel->DataPacket(400, bytes, static_cast<int32_t>(size) - data[0] % 17 + 8);

  for (int32_t pos = 0; pos < static_cast<int32_t>(size) && pos < 512; ++pos) {
    int32_t p = pos;
    Try([&] { modVNAFuncs::GetStringBytes(bytes, p); });
    p = pos;
    Try([&] { modVNAFuncs::GetLongBE(bytes, p); });
    p = pos;
    Try([&] { modVNAFuncs::GetFixedText(bytes, p, 32); });
  }
  return 0;
}
