// The picture of a planted network's best clustering: its layout (a copy of the state arranged
// and evaluated), the drawing into an image and the whole PNG as the console writes it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QBuffer>
#include <QGuiApplication>

#include "network_generator.h"
#include "picture/picture_layout.h"
#include "picture/picture_painter.h"

namespace karvelt {
namespace {

// A series whose best clustering is the planted one.
void PlantedSeries(AnalysisState& s, benchmark::State& state) {
  bench::PlantedNetwork p;
  p.units = static_cast<int>(state.range(0));
  p.clusters = static_cast<int>(state.range(1));
  bench::GeneratePlanted(s, p);
  s.ProblemLoaded = true;
  s.ReportDue = true;
  for (auto& entry : s.TopTen) entry.Error = EmptyError;
  s.TopTen[1].Error = 1.0;
  for (int u = 1; u <= p.units; ++u) s.TopTen[1].Sets[bench::PlantedCluster(p, u)].set(u);
}

void PictureLayoutOnce(benchmark::State& state) {
  AnalysisState s;
  PlantedSeries(s, state);
  for (auto _ : state) benchmark::DoNotOptimize(LayoutOfBestClustering(s));
}

void PictureDrawOnce(benchmark::State& state) {
  AnalysisState s;
  PlantedSeries(s, state);
  const PictureLayout layout = LayoutOfBestClustering(s);
  for (auto _ : state) benchmark::DoNotOptimize(PictureImage(layout));
}

void PicturePngOnce(benchmark::State& state) {
  AnalysisState s;
  PlantedSeries(s, state);
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PictureImage(LayoutOfBestClustering(s)).save(&buffer, "PNG");
    benchmark::DoNotOptimize(bytes.data());
  }
}

BENCHMARK(PictureLayoutOnce)
    ->ArgNames({"n", "k"})
    ->Args({250, 10})
    ->Args({20, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PictureDrawOnce)
    ->ArgNames({"n", "k"})
    ->Args({250, 10})
    ->Args({20, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PicturePngOnce)
    ->ArgNames({"n", "k"})
    ->Args({250, 10})
    ->Args({20, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvelt

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
