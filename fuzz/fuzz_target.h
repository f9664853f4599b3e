// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The entry point every fuzz target defines: libFuzzer calls it in the fuzz build, and
// replay_main.cpp calls it for each saved input in the g++ build.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
