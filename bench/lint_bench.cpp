// The applet linter on large scripts: 100,000 lines in one loop, and 8192
// labels with 8192 jumps back to them (the most labels the player takes).
// The reference beside each is reading the same script from a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lint/lint.h"

namespace {

// One declaration, the label :top, 100,000 inc lines and a closing conditional jump back to :top,
// so the linter sees 100,003 lines in one loop.
std::string LongScript()
{
    std::string script = "declareint(@n)\n:top\n";
    for (int i = 0; i < 100000; ++i)
        script += "inc(@n)\n";
    return script + "if(islessthan(@n,10),:top)\n";
}

// All 8192 labels come first, then 8192 goto lines, each naming one label defined earlier.
std::string JumpsBack()
{
    std::string script;
    for (int i = 0; i < 8192; ++i)
        script += ":l" + std::to_string(i) + "\n";
    for (int i = 0; i < 8192; ++i)
        script += "goto(:l" + std::to_string(i) + ")\n";
    return script;
}

// The temporary ofstream closes at the end of its statement, so the file is whole before the path
// is returned. The path lives in one static string that the next call overwrites, so callers copy
// it.
const std::string& Saved(const std::string& name, const std::string& script)
{
    static std::string path;
    path = "/tmp/vistrel-lint-bench-" + name + ".txt";
    std::ofstream(path, std::ios::binary) << script;
    return path;
}

// Writing the file happens before the loop and removing it after, so only opening and reading it
// whole is timed.
void Read(benchmark::State& state, const std::string& script, const char* name)
{
    const std::string path = Saved(name, script);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text);
    }
    std::remove(path.c_str());
}

// The script is built before the loop, so only linting is timed.
void Lint(benchmark::State& state, const std::string& script)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LintScript(script));
}

// Each wrapper builds its script in the call's argument, outside the timed loop.
void BM_ReadLongScript(benchmark::State& state) { Read(state, LongScript(), "long"); }
void BM_LintLongScript(benchmark::State& state) { Lint(state, LongScript()); }
void BM_ReadJumpsBack(benchmark::State& state) { Read(state, JumpsBack(), "jumps"); }
void BM_LintJumpsBack(benchmark::State& state) { Lint(state, JumpsBack()); }

BENCHMARK(BM_ReadLongScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LintLongScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJumpsBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LintJumpsBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
