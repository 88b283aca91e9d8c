// Frame-loop costs: handlers per behaviour per frame, and resumed sequences.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace sky {
namespace {

struct Spinner : Behaviour {
  SKY_COMPONENT(Spinner)
  float angle = 0;
  void onFrame() override { angle += deltaTime(); }
};

// 10 000 objects with one every-frame behaviour each; frames too short for a physics step.
void BM_FrameWithBehaviours(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine;
  for (int i = 0; i < n; ++i) engine.world().create("o").add<Spinner>();
  engine.frame(0.001);  // starts
  for (auto _ : state) engine.frame(0.0);
  state.counters["ns/behaviour"] = benchmark::Counter(
      double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Ticker : Behaviour {
  SKY_COMPONENT(Ticker)
  long resumed = 0;
  Sequence forever() {
    for (;;) {
      co_await nextFrame();
      ++resumed;
    }
  }
};

// 10 000 sequences that all wait for the next frame: every frame resumes each once.
void BM_ResumeSequences(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < n; ++i) {
    auto& t = engine.world().create("s").add<Ticker>();
    t.setEnabled(false);  // only the sequences cost
    engine.startSequence(ObjectRef(t.gameObject()), t.forever());
  }
  for (auto _ : state) engine.frame(0.0);
  state.counters["ns/resume"] = benchmark::Counter(double(state.iterations()) * n,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Sleeper : Behaviour {
  SKY_COMPONENT(Sleeper)
  Sequence nap(double s) {
    for (;;) co_await wait(s);
  }
};

// 10 000 sequences waiting on timers of different lengths; each frame resumes those due.
void BM_TimedWaits(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine;
  for (int i = 0; i < n; ++i) {
    auto& s = engine.world().create("t").add<Sleeper>();
    s.setEnabled(false);
    engine.startSequence(ObjectRef(s.gameObject()), s.nap(0.02 + 0.001 * (i % 50)));
  }
  long frames = 0;
  for (auto _ : state) {
    engine.frame(1.0 / 60.0);
    ++frames;
  }
  // About n × (1/60) / mean wait resumes per frame.
  const double mean = 0.02 + 0.001 * 24.5;
  const double perFrame = n * (1.0 / 60.0) / mean;
  state.counters["ns/resume"] = benchmark::Counter(double(frames) * perFrame,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TimedWaits)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
