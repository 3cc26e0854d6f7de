#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TreeSink.h"

// Records the tree the core builds: node n is entry n - 1, with its parent, text, colour and
// whether it was left expanded.
class FakeTreeSink : public ITreeSink {
 public:
  struct Entry {
    Node parent = NoNode;
    std::string text;
    uint32_t colour = 0;
    bool expanded = false;
  };
  std::vector<Entry> nodes;

  Node AddChild(Node parent, const std::string& text) override {
    nodes.push_back(Entry{parent, text, 0, false});
    return static_cast<Node>(nodes.size());
  }
  void SetForeColor(Node node, uint32_t colour) override { At(node).colour = colour; }
  std::string Text(Node node) const override { return At(node).text; }
  void SetText(Node node, const std::string& text) override { At(node).text = text; }
  void SetExpanded(Node node, bool expanded) override { At(node).expanded = expanded; }

  Entry& At(Node node) { return nodes.at(static_cast<size_t>(node - 1)); }
  const Entry& At(Node node) const { return nodes.at(static_cast<size_t>(node - 1)); }
  // The handles of parent's children in the order they were added.
  std::vector<Node> Children(Node parent) const {
    std::vector<Node> r;
    for (size_t k = 0; k < nodes.size(); ++k)
      if (nodes[k].parent == parent) r.push_back(static_cast<Node>(k + 1));
    return r;
  }
  // The texts of parent's children.
  std::vector<std::string> ChildTexts(Node parent) const {
    std::vector<std::string> r;
    for (Node n : Children(parent)) r.push_back(At(n).text);
    return r;
  }
};
