/*
 * Keeps one global list of calls and an on flag. StartRecording empties the list and turns the
 * flag on, and RecordCall appends only while it is on. StopRecording turns the flag off and hands
 * over the list, leaving it empty.
 */
#include "kit/recorder.h"

namespace kit {
namespace {

bool g_recording = false;
std::vector<RecordedCall> g_calls;

}  // namespace

void StartRecording() {
  g_calls.clear();
  g_recording = true;
}

std::vector<RecordedCall> StopRecording() {
  g_recording = false;
  std::vector<RecordedCall> out;
  out.swap(g_calls);
  return out;
}

bool IsRecording() { return g_recording; }

void RecordCall(const RecordedCall& call) {
  if (g_recording) g_calls.push_back(call);
}

void RecordCall(const char* op, const void* object, std::vector<int64_t> args) {
  if (!g_recording) return;
  RecordedCall c;
  c.op = op;
  c.object = object;
  c.args = std::move(args);
  g_calls.push_back(std::move(c));
}

}  // namespace kit
