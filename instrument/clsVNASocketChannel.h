#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNAProtocol.h"
#include "platform/Event.h"

class clsSocket;

// A link channel (clsSocket) as the command codec sees it: its Connected, its SendData and its
// DataPacket and Connect events, passed through unchanged.
class clsVNASocketChannel : public IVNAChannel {
 public:
  explicit clsVNASocketChannel(std::shared_ptr<clsSocket> socket);
  ~clsVNASocketChannel() override;
  clsVNASocketChannel(const clsVNASocketChannel&) = delete;
  clsVNASocketChannel& operator=(const clsVNASocketChannel&) = delete;

  bool Connected() const override;
  void SendData(const std::vector<uint8_t>& data, int32_t length, bool terminate) override;

  const std::shared_ptr<clsSocket>& Socket() const { return m_socket; }

 private:
  std::shared_ptr<clsSocket> m_socket;
  Event<int32_t, const std::vector<uint8_t>&, int32_t>::Subscription m_dataSub;
  Event<int32_t>::Subscription m_connectSub;
};
