// SPDX-License-Identifier: MIT
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace parvane::testing {

// A case's description as a GoogleTest name: letters and digits kept, the rest as '_'.
inline std::string CaseName(std::string_view what) {
  std::string name;
  for (const char c : what) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return name.empty() ? "empty" : name;
}

// Names each case of a table after its `what` field.
struct NamedByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.what);
  }
};

// Names each case of a table after its `behaviour` field.
struct NamedByBehaviour {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.behaviour);
  }
};

// Names each case after its `text` field, prefixed by its row so that odd texts stay unique.
struct NamedByText {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::to_string(info.index) + "_" + CaseName(info.param.text);
  }
};

}  // namespace parvane::testing
