#pragma once
// Input frames kept and given back: what a recording writes down and a replay plays again.
#include <functional>
#include <string>
#include <string_view>

#include "engine/input/input.h"

namespace sky {

/// One frame of input as a line of words that reads back to the same frame, bit for bit:
/// "H AX AY AZ KEYS N" then N touches "PHASE X Y DX DY" (phase b, m, s or e; KEYS the held keys
/// as a bit mask, bit i for Key i).
std::string formatInputFrame(const InputFrame& frame);
/// Reads a line written by formatInputFrame(); false with a sentence in `error` when it is not one.
bool parseInputFrame(std::string_view text, InputFrame& frame, std::string& error);

/// Passes another source's frames on and hands each to `onFrame`, as the frame loop got it.
class RecordingInput : public InputSource {
 public:
  RecordingInput(InputSource* source, std::function<void(const InputFrame&)> onFrame)
      : source_(source), onFrame_(std::move(onFrame)) {}
  void poll(InputFrame& frame) override;

 private:
  InputSource* source_;
  std::function<void(const InputFrame&)> onFrame_;
};

/// Gives the frame set for it, each poll: a replay sets each recorded frame before the frame runs.
class ReplayInput : public InputSource {
 public:
  void setNext(const InputFrame& frame) { next_ = frame; }
  void poll(InputFrame& frame) override { frame = next_; }

 private:
  InputFrame next_;
};

}  // namespace sky
