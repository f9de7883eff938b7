#pragma once
// Runs the headless pipeline over bytes: the design is analysed and, when it is accepted,
// generated into a fresh folder that is removed again. Everything lives in one scratch folder
// per process, made on first use and removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

// "refused: <reason>", "generated" or "generated, N not written (<first reason>)". Aborts when
// the pipeline breaks a promise: a refusal or a failed output without a reason, or an
// accepted design whose description and group list were neither written nor reported.
std::string exerciseGenerate(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel
