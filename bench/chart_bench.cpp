// Chart elements: the floating-point text scanner (against strtod), the text label's XML
// write and read, marks drawn on a bitmap, and a sheet saved as PNG.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KYR_kyrbase.h"
#include "KYR_streams_textnum.h"

using namespace KYR_runtime;
using namespace KYR_kyrbase;

namespace {

const std::vector<std::string> Numbers = {" 1.000E+0002", "-2.500E-0001", "123.456",
                                          "0.000125",     "-98765.4321",  "3,14159"};

void BM_ScanFPText(benchmark::State& State) {
  std::vector<String> Texts;
  for (const std::string& N : Numbers) Texts.push_back(Utf8ToString(N));
  for (auto _ : State)
    for (const String& T : Texts)
      benchmark::DoNotOptimize(KYR_streams::ScanFPText(T, true, dsBoth));
  State.SetItemsProcessed(State.iterations() * Texts.size());
}
BENCHMARK(BM_ScanFPText);

// The peer: the C library's conversion of the same texts (it reads "3,14159" as 3).
void BM_Strtod(benchmark::State& State) {
  for (auto _ : State)
    for (const std::string& N : Numbers) benchmark::DoNotOptimize(std::strtod(N.c_str(), nullptr));
  State.SetItemsProcessed(State.iterations() * Numbers.size());
}
BENCHMARK(BM_Strtod);

// 100 labels written to a file, then read back one after the other.
void BM_LabelWriteRead(benchmark::State& State) {
  const String File = u"/tmp/kyr_chart_bench_labels.xml";
  TCustomTextLabel L;
  L.SetTxtLblCaption(u"A caption of a typical length");
  for (auto _ : State) {
    TextFile F;
    AssignFile(F, File);
    Rewrite(F);
    for (int I = 0; I < 100; ++I) L.WriteToOpenXMLFile(F, false, u"label" + IntToStr(I), 2);
    CloseFile(F);
    Reset(F);
    TCustomTextLabel R;
    int Read = 0;
    while (R.ReadFromOpenXMLFile(F, u"")) ++Read;
    CloseFile(F);
    if (Read != 100) State.SkipWithError("labels lost");
  }
  std::remove("/tmp/kyr_chart_bench_labels.xml");
  State.SetItemsProcessed(State.iterations() * 100);
}
BENCHMARK(BM_LabelWriteRead)->Unit(benchmark::kMillisecond);

// Every geometric mark once on a screen bitmap.
void BM_GeometricMarks(benchmark::State& State) {
  TBitmap B(64, 64);
  B.Canvas().Pen().SetColor(clNavy);
  for (auto _ : State)
    for (int Code = 0; Code <= 51; ++Code) DrawMarkOnCanvas(B.Canvas(), Code, 32, 32);
  State.SetItemsProcessed(State.iterations() * 52);
}
BENCHMARK(BM_GeometricMarks);

void BM_CharacterMark(benchmark::State& State) {
  TBitmap B(64, 64);
  for (auto _ : State) DrawMarkOnCanvas(B.Canvas(), 65, 32, 32);
}
BENCHMARK(BM_CharacterMark);

// A 1000 x 700 sheet of marks encoded as PNG.
void BM_SaveSheetAsPng(benchmark::State& State) {
  TBitmap B(1000, 700);
  for (int Y = 10; Y < 700; Y += 20)
    for (int X = 10; X < 1000; X += 20) DrawMarkOnCanvas(B.Canvas(), (X + Y) % 52, X, Y);
  size_t Bytes = 0;
  for (auto _ : State) Bytes = B.SaveToPng().size();
  State.counters["png_bytes"] = static_cast<double>(Bytes);
}
BENCHMARK(BM_SaveSheetAsPng)->Unit(benchmark::kMillisecond);

}  // namespace
