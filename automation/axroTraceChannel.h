#pragma once

#include <memory>
#include <string>

#include "automation/axroTraceDataSet.h"

// One S-parameter path of a trace ("S11", "S21", ...) with its data.
class axroTraceChannel {
 public:
  using Ptr = std::shared_ptr<axroTraceChannel>;

  const std::string& Name() const { return m_name; }
  // The channel's own data set (the same object on every read).
  const axroTraceDataSet::Ptr& DataSet() const { return m_dataSet; }

  // For the program only.
  void SetName(const std::string& v) { m_name = v; }

 private:
  std::string m_name;
  axroTraceDataSet::Ptr m_dataSet = std::make_shared<axroTraceDataSet>();
};
