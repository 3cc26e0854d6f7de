#pragma once

#include <cstdint>
#include <string>

// A tree control as the core fills it (diagnostic trees of traces and calibration sets). The
// screen side implements it over its tree view; tests record what was added. Nodes are handles
// handed out by the sink; NoNode is the root level.
class ITreeSink {
 public:
  using Node = int32_t;
  static constexpr Node NoNode = 0;

  virtual ~ITreeSink() = default;
  // Adds a last child of parent (NoNode: a top-level node) and returns its handle.
  virtual Node AddChild(Node parent, const std::string& text) = 0;
  // Text colour of a node, 0xBBGGRR.
  virtual void SetForeColor(Node node, uint32_t colour) = 0;
};
