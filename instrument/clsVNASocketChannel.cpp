/*
 * Adapts a clsSocket to the IVNAChannel interface that the codec uses. The constructor forwards
 * the socket's DataPacket and Connect events to the channel's own events. Connected and SendData
 * pass straight to the socket and do nothing without one.
 */
#include "instrument/clsVNASocketChannel.h"

#include <span>

#include "link/clsSocket.h"

clsVNASocketChannel::clsVNASocketChannel(std::shared_ptr<clsSocket> socket) : m_socket(std::move(socket)) {
  if (!m_socket) return;
  m_dataSub = m_socket->DataPacket.Subscribe(
      [this](int32_t port, const std::vector<uint8_t>& data, int32_t count) { DataPacket(port, data, count); });
  m_connectSub = m_socket->Connect.Subscribe([this](int32_t mode) { Connect(mode); });
}

clsVNASocketChannel::~clsVNASocketChannel() = default;

bool clsVNASocketChannel::Connected() const { return m_socket && m_socket->Connected(); }

void clsVNASocketChannel::SendData(const std::vector<uint8_t>& data, int32_t length, bool terminate) {
  if (m_socket) m_socket->SendData(std::span<const uint8_t>(data), length, terminate);
}
