// Integer arithmetic, bit operations, logic, comparisons and random numbers.
// All of it is 32-bit two's complement: sums, differences and products wrap.
#include <chrono>
#include <cmath>
#include <cstdint>

#include "applet/functions.h"

namespace {

constexpr ARGSPEC ONE{1, 1, "i"};
constexpr ARGSPEC TWO{2, 2, "i"};

int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

// The calling pattern of the family: one or two integers in, one out.
template <typename Work>
int Binary(APPLET* applet, Work work, int32_t fallback = 0)
{
    APPLETCALL call(applet, TWO);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(fallback);
    const int32_t a = call.Int(0);
    const int32_t b = call.Int(1);
    return call.Result(work(applet, a, b));
}

template <typename Work>
int Unary(APPLET* applet, Work work)
{
    APPLETCALL call(applet, ONE);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    return call.Result(work(applet, call.Int(0)));
}

// b as the divisor of div and mod: 0 records code 12 and divides by 1.
int32_t Divisor(APPLET* applet, int32_t b)
{
    if (b != 0)
        return b;
    APPLETRecord(applet, APPLET_DIVIDE_BY_ZERO);
    return 1;
}

// a raised to b in double precision, truncated to 64 bits, of which the low
// 32 bits are the result. A power beyond 64 bits, or none (0 to a negative
// power), gives 0.
int32_t Power(int32_t a, int32_t b)
{
    const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
    if (!std::isfinite(p) || p >= 9223372036854775808.0 || p < -9223372036854775808.0)
        return 0;
    return Wrap(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(p))));
}

// The generator behind random: 31-bit numbers from a 64-bit state, seeded
// from the clock when first used.
uint64_t randomState;

int32_t NextRandom()
{
    if (randomState == 0)
        randomState = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    // splitmix64
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<int32_t>(z >> 33);
}

}  // namespace

// abs(a); the magnitude of -2147483648 stays -2147483648.
int APPLETAbs(APPLET* applet, HWND)
{
    return Unary(applet, [](APPLET*, int32_t a) { return a < 0 ? Wrap(0u - static_cast<uint32_t>(a)) : a; });
}

int APPLETAdd(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); });
}

int APPLETSubtract(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); });
}

int APPLETMul(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); });
}

// div(a, b), truncated toward zero; -2147483648 / -1 wraps to itself.
int APPLETDiv(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET* applet, int32_t a, int32_t b) {
        const int32_t d = Divisor(applet, b);
        return d == -1 ? Wrap(0u - static_cast<uint32_t>(a)) : a / d;
    });
}

// mod(a, b), with the sign of a; anything modulo -1 is 0.
int APPLETMod(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET* applet, int32_t a, int32_t b) {
        const int32_t d = Divisor(applet, b);
        return d == -1 ? 0 : a % d;
    });
}

int APPLETPow(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return Power(a, b); }, 1);
}

int APPLETMax(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a > b ? a : b; });
}

int APPLETMin(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a < b ? a : b; });
}

int APPLETBitAnd(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a & b; });
}

int APPLETBitOr(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a | b; });
}

int APPLETBitXor(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a ^ b; });
}

// shiftleft(a, n): by n modulo 32, zeros coming in.
int APPLETShiftLeft(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t n) { return Wrap(static_cast<uint32_t>(a) << (n & 31)); });
}

// shiftright(a, n): by n modulo 32, copies of the sign bit coming in.
int APPLETShiftRight(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t n) {
        const int s = n & 31;
        const uint32_t shifted = static_cast<uint32_t>(a) >> s;
        return Wrap(a < 0 && s ? shifted | ~(0xFFFFFFFFu >> s) : shifted);
    });
}

int APPLETAnd(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return (a && b) ? 1 : 0; });
}

int APPLETOr(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return (a || b) ? 1 : 0; });
}

int APPLETNot(APPLET* applet, HWND)
{
    return Unary(applet, [](APPLET*, int32_t a) { return a == 0 ? 1 : 0; });
}

int APPLETIsEqual(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a == b ? 1 : 0; });
}

int APPLETIsNotEqual(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a != b ? 1 : 0; });
}

int APPLETIsGreaterThan(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a > b ? 1 : 0; });
}

int APPLETIsLessThan(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a < b ? 1 : 0; });
}

int APPLETIsGreaterThanOrEqualTo(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a >= b ? 1 : 0; });
}

int APPLETIsLessThanOrEqualTo(APPLET* applet, HWND)
{
    return Binary(applet, [](APPLET*, int32_t a, int32_t b) { return a <= b ? 1 : 0; });
}

// random(n): 0 for n = 0, else a fresh number modulo n, from 0 to one less
// than the magnitude of n.
int APPLETRandom(APPLET* applet, HWND)
{
    return Unary(applet, [](APPLET*, int32_t n) { return n == 0 ? 0 : NextRandom() % n; });
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("abs", APPLETAbs, ONE),
    Builtin("add", APPLETAdd, TWO),
    Builtin("sub", APPLETSubtract, TWO),
    Builtin("mul", APPLETMul, TWO),
    Builtin("div", APPLETDiv, TWO),
    Builtin("mod", APPLETMod, TWO),
    Builtin("pow", APPLETPow, TWO),
    Builtin("max", APPLETMax, TWO),
    Builtin("min", APPLETMin, TWO),
    Builtin("bitand", APPLETBitAnd, TWO),
    Builtin("bitor", APPLETBitOr, TWO),
    Builtin("bitxor", APPLETBitXor, TWO),
    Builtin("shiftleft", APPLETShiftLeft, TWO),
    Builtin("shiftright", APPLETShiftRight, TWO),
    Builtin("and", APPLETAnd, TWO),
    Builtin("or", APPLETOr, TWO),
    Builtin("not", APPLETNot, ONE),
    Builtin("isequal", APPLETIsEqual, TWO),
    Builtin("isnotequal", APPLETIsNotEqual, TWO),
    Builtin("isgreaterthan", APPLETIsGreaterThan, TWO),
    Builtin("islessthan", APPLETIsLessThan, TWO),
    Builtin("isgreaterthanorequalto", APPLETIsGreaterThanOrEqualTo, TWO),
    Builtin("islessthanorequalto", APPLETIsLessThanOrEqualTo, TWO),
    Builtin("random", APPLETRandom, ONE),
};

}  // namespace

const APPLETFAMILY appletArithmeticFunctions = {rows, sizeof rows / sizeof rows[0]};
