#pragma once

#include <cstdint>
#include <string>

// A tree control as the core fills it (diagnostic trees of traces, calibration sets and data
// sets). The screen side implements it over its tree view; tests record what was added. Nodes
// are handles handed out by the sink; NoNode is the root level.
class ITreeSink {
 public:
  using Node = int32_t;
  static constexpr Node NoNode = 0;

  virtual ~ITreeSink() = default;
  // Adds a last child of parent (NoNode: a top-level node) and returns its handle.
  virtual Node AddChild(Node parent, const std::string& text) = 0;
  // Text colour of a node, 0xBBGGRR.
  virtual void SetForeColor(Node node, uint32_t colour) = 0;
  // The text a node shows now; replacing it keeps the node's place and children.
  virtual std::string Text(Node node) const = 0;
  virtual void SetText(Node node, const std::string& text) = 0;
  // Shows (true) or hides the children of a node.
  virtual void SetExpanded(Node node, bool expanded) = 0;

  // Adds more at the end of the node's text (a value filled in once it is known).
  void AppendText(Node node, const std::string& more) { SetText(node, Text(node) + more); }
};
