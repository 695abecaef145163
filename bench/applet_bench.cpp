// The cost of one applet line, natively: representative lines run over and
// over through APPLETProcessLine (fetch, clean, evaluate, dispatch), and the
// same jump in scripts of different lengths and over different distances.
// The reference beside them is a bare call through a function pointer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "applet/applet.h"
#include "applet/host.h"
#include "platform/guards.h"
#include "platform/kernel_native.h"
#include "show/blockstore.h"

namespace {

// An applet started on `script`; its first `setup` lines have run.
class Running {
public:
    Running(const std::string& script, int setup)
    {
        window_ = NativeCreateWindow(nullptr, 0);
        CreateBlock(nullptr, nullptr, &block_, TAG_APPL, nullptr, 0);
        block_.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
        std::memcpy(GlobalLockGuard<char>(block_.payload).get(), script.data(), script.size());
        std::memset(&applet_, 0, sizeof applet_);
        ok_ = APPLETInitApplet(&applet_, window_, &block_, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0) != 0;
        for (int i = 0; ok_ && i < setup; ++i)
            ok_ = APPLETProcessLine(&applet_, window_) == 0;
    }
    ~Running()
    {
        APPLETFreeApplet(&applet_);
        DestroyBlock(&block_);
        NativeDestroyWindow(window_);
    }
    // Runs the lines from `from` on, `count` of them.
    bool Lines(int from, int count)
    {
        applet_.nextline = from;
        for (int i = 0; i < count; ++i)
            if (APPLETProcessLine(&applet_, window_) != 0)
                return false;
        return true;
    }
    bool ok() const { return ok_; }

private:
    HWND window_ = nullptr;
    BLOCK block_{};
    APPLET applet_{};
    bool ok_ = false;
};

void Line(benchmark::State& state, const std::string& setup, int setupLines, const std::string& line, int lines = 1)
{
    appletHost = &nullAppletHost;
    Running applet(setup + line, setupLines);
    if (!applet.ok()) {
        state.SkipWithError("the setup failed");
        return;
    }
    for (auto _ : state)
        if (!applet.Lines(setupLines, lines)) {
            state.SkipWithError("the line failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_Add(benchmark::State& state) { Line(state, "declareint(@x)\n", 1, "add(@x,1)\n"); }
void BM_Assign(benchmark::State& state) { Line(state, "declareint(@x)\n", 1, "@x=add(@x,1)\n"); }
void BM_IfComparison(benchmark::State& state)
{
    Line(state, "declareint(@x,5)\n:label\n", 2, "if(isgreaterthan(@x,10),:label)\n");
}
void BM_NestedFiveDeep(benchmark::State& state)
{
    Line(state, "declareint(@x,5)\n", 1, "abs(add(mul(sub(max(@x,1),2),3),4))\n");
}
void BM_StrcpyStrcat1K(benchmark::State& state)
{
    const std::string kilobyte(1024, 'k');
    Line(state, "declarestring($s,\"" + kilobyte + "\")\ndeclarestring($t)\n", 2, "strcpy($t,$s)\nstrcat($t,$s)\n",
         2);
}
void BM_Comment(benchmark::State& state) { Line(state, "", 0, "; a comment line\n"); }

// goto from line `from` to a label `distance` lines away in a script of
// `length` lines: the cost stays the same.
void BM_Goto(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    const int distance = static_cast<int>(state.range(1));
    std::string script = "goto(:far)\n";
    for (int i = 1; i < length; ++i)
        script += i == distance ? ":far\n" : "\n";
    Line(state, "", 0, script);
}

int32_t Double(int32_t x) { return 2 * x; }

// The reference: a call through a function pointer that the compiler cannot
// see through.
void BM_ReferenceIndirectCall(benchmark::State& state)
{
    int32_t (*volatile call)(int32_t) = Double;
    int32_t x = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(x = call(x) & 0xFFFF);
}

}  // namespace

BENCHMARK(BM_ReferenceIndirectCall);
BENCHMARK(BM_Comment);
BENCHMARK(BM_Add);
BENCHMARK(BM_Assign);
BENCHMARK(BM_IfComparison);
BENCHMARK(BM_NestedFiveDeep);
BENCHMARK(BM_StrcpyStrcat1K);
BENCHMARK(BM_Goto)->Args({10, 2})->Args({100000, 2})->Args({100000, 99990});
BENCHMARK_MAIN();
