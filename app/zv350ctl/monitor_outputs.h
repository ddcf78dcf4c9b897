#pragma once
// monitor's outputs for other programs (--mqtt ..., --prometheus FILE): the options and
// the outputs they make.

#include <memory>

#include <CLI/CLI.hpp>

#include "publish/cycle_outputs.h"
#include "publish/output_options.h"

namespace zv {

void add_output_options(CLI::App& monitor, OutputOptionTexts& texts);

// The outputs `texts` ask for, connecting to the broker in the background; what happens
// to them later is told on standard error. Null, told, when the options cannot be used.
std::unique_ptr<CycleOutputs> make_cycle_outputs(const OutputOptionTexts& texts);

}  // namespace zv
