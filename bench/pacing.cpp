// Frame pacing in a real window: runs 600 frames at 60 fps through the
// application frame and reports the median and 99th-percentile frame period.
// Meant for xvfb-run -a -s "-screen 0 1280x720x24".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frame/application.h"
#include "kit/luna.h"
#include "kit/win32.h"

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUp = 10;  // the first frames build the shader and map the window
std::vector<double> g_periodsMs;
std::vector<double> g_workMs;  // from the end of the wait to the next wait

bool PacingInit() {
  Application::SetApplicationName("pacing");
  Application::SetScreenInfo(1280, 720, true);
  Application::SetFrameRate(60);
  Application::SetUseOption(3);
  return true;
}

void PacingMain(int, char**) {
  if (!Application::StartGraphics()) return;
  LSPRITE sprite = LunaSprite::Create(600, 1, false);
  int64_t freq = 0, last = 0;
  QueryPerformanceFrequency(&freq);
  int frame = 0;
  while (Application::WaitForMessages(false)) {
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    if (frame > kWarmUp) g_periodsMs.push_back((double)(now - last) * 1000.0 / (double)freq);
    last = now;
    // A light frame like a menu screen: a hundred quads.
    LunaSprite::Begin(sprite);
    for (int i = 0; i < 100; ++i)
      LunaSprite::DrawQuad(sprite, {(float)(i * 12), (float)(frame % 700), 10, 10}, 32767, {0, 0, 1, 1},
                           0xFF3060C0, 1);
    LunaSprite::End(sprite);
    Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0, nullptr);
    if (Luna3D::BeginScene()) {
      LunaSprite::Render(sprite);
      Luna3D::EndScene();
    }
    Luna3D::Present(nullptr);
    int64_t done = 0;
    QueryPerformanceCounter(&done);
    if (frame > kWarmUp) g_workMs.push_back((double)(done - now) * 1000.0 / (double)freq);
    if (++frame == kFrames + kWarmUp + 1) Application::Exit();
  }
  LunaSprite::Release(sprite);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = (size_t)(p * (double)(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void BM_PacedFrames(benchmark::State& state) {
  for (auto _ : state) {
    g_periodsMs.clear();
    g_workMs.clear();
    Application::SetGameCallbacks(PacingInit, PacingMain, nullptr);
    Application::SetSingleInstanceCheck(false);
    Application::Run(nullptr, 0, nullptr);
  }
  if (g_periodsMs.size() < (size_t)kFrames) {
    state.SkipWithError("the window did not run its frames (no display?)");
    return;
  }
  double median = Percentile(g_periodsMs, 0.5), p99 = Percentile(g_periodsMs, 0.99);
  state.counters["frames"] = (double)g_periodsMs.size();
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = Percentile(g_periodsMs, 1.0);
  state.counters["work_p99_ms"] = Percentile(g_workMs, 0.99);
  std::printf("frame period over %zu frames: median %.4f ms, p99 %.4f ms (target 16.667 ms)\n",
              g_periodsMs.size(), median, p99);
}
BENCHMARK(BM_PacedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
