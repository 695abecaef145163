// Integer arithmetic, bit operations, logic, comparisons and random numbers.
// All of it is 32-bit two's complement: sums, differences and products wrap.
#include <chrono>
#include <cmath>
#include <cstdint>

#include "applet/functions.h"

namespace {

int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

// The two integers of a binary built-in, the first converted first.
template <typename Work>
int32_t Binary(APPLETCALL& call, Work work)
{
    const int32_t a = call.Int(0);
    const int32_t b = call.Int(1);
    return work(call.applet(), a, b);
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
int32_t APPLETAbs(APPLETCALL& call, HWND)
{
    const int32_t a = call.Int(0);
    return a < 0 ? Wrap(0u - static_cast<uint32_t>(a)) : a;
}

int32_t APPLETAdd(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); });
}

int32_t APPLETSubtract(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); });
}

int32_t APPLETMul(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); });
}

// div(a, b), truncated toward zero; -2147483648 / -1 wraps to itself.
int32_t APPLETDiv(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET* applet, int32_t a, int32_t b) {
        const int32_t d = Divisor(applet, b);
        return d == -1 ? Wrap(0u - static_cast<uint32_t>(a)) : a / d;
    });
}

// mod(a, b), with the sign of a; anything modulo -1 is 0.
int32_t APPLETMod(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET* applet, int32_t a, int32_t b) {
        const int32_t d = Divisor(applet, b);
        return d == -1 ? 0 : a % d;
    });
}

int32_t APPLETPow(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return Power(a, b); });
}

int32_t APPLETMax(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a > b ? a : b; });
}

int32_t APPLETMin(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a < b ? a : b; });
}

int32_t APPLETBitAnd(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a & b; });
}

int32_t APPLETBitOr(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a | b; });
}

int32_t APPLETBitXor(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a ^ b; });
}

// shiftleft(a, n): by n modulo 32, zeros coming in.
int32_t APPLETShiftLeft(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t n) { return Wrap(static_cast<uint32_t>(a) << (n & 31)); });
}

// shiftright(a, n): by n modulo 32, copies of the sign bit coming in.
int32_t APPLETShiftRight(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t n) {
        const int s = n & 31;
        const uint32_t shifted = static_cast<uint32_t>(a) >> s;
        return Wrap(a < 0 && s ? shifted | ~(0xFFFFFFFFu >> s) : shifted);
    });
}

int32_t APPLETAnd(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return (a && b) ? 1 : 0; });
}

int32_t APPLETOr(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return (a || b) ? 1 : 0; });
}

int32_t APPLETNot(APPLETCALL& call, HWND) { return call.Int(0) == 0 ? 1 : 0; }

int32_t APPLETIsEqual(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a == b ? 1 : 0; });
}

int32_t APPLETIsNotEqual(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a != b ? 1 : 0; });
}

int32_t APPLETIsGreaterThan(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a > b ? 1 : 0; });
}

int32_t APPLETIsLessThan(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a < b ? 1 : 0; });
}

int32_t APPLETIsGreaterThanOrEqualTo(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a >= b ? 1 : 0; });
}

int32_t APPLETIsLessThanOrEqualTo(APPLETCALL& call, HWND)
{
    return Binary(call, [](APPLET*, int32_t a, int32_t b) { return a <= b ? 1 : 0; });
}

// random(n): 0 for n = 0, else a fresh number modulo n, from 0 to one less
// than the magnitude of n.
int32_t APPLETRandom(APPLETCALL& call, HWND)
{
    const int32_t n = call.Int(0);
    return n == 0 ? 0 : NextRandom() % n;
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("abs", APPLETAbs, ONE_INTEGER, 0, "abs(a): the magnitude of a"),
    Builtin("add", APPLETAdd, TWO_INTEGERS, 0, "add(a, b): a + b"),
    Builtin("sub", APPLETSubtract, TWO_INTEGERS, 0, "sub(a, b): a - b"),
    Builtin("mul", APPLETMul, TWO_INTEGERS, 0, "mul(a, b): a times b"),
    Builtin("div", APPLETDiv, TWO_INTEGERS, 0, "div(a, b): a / b, truncated toward zero; by 0 records code 12"),
    Builtin("mod", APPLETMod, TWO_INTEGERS, 0, "mod(a, b): the remainder of a / b, with the sign of a"),
    Builtin("pow", APPLETPow, TWO_INTEGERS, 1, "pow(a, b): a to the power b, its low 32 bits"),
    Builtin("max", APPLETMax, TWO_INTEGERS, 0, "max(a, b): the greater"),
    Builtin("min", APPLETMin, TWO_INTEGERS, 0, "min(a, b): the smaller"),
    Builtin("bitand", APPLETBitAnd, TWO_INTEGERS, 0, "bitand(a, b): the bits set in both"),
    Builtin("bitor", APPLETBitOr, TWO_INTEGERS, 0, "bitor(a, b): the bits set in either"),
    Builtin("bitxor", APPLETBitXor, TWO_INTEGERS, 0, "bitxor(a, b): the bits set in one only"),
    Builtin("shiftleft", APPLETShiftLeft, TWO_INTEGERS, 0, "shiftleft(a, n): a shifted left by n modulo 32"),
    Builtin("shiftright", APPLETShiftRight, TWO_INTEGERS, 0, "shiftright(a, n): a shifted right by n modulo 32, keeping its sign"),
    Builtin("and", APPLETAnd, TWO_INTEGERS, 0, "and(a, b): 1 when neither is 0"),
    Builtin("or", APPLETOr, TWO_INTEGERS, 0, "or(a, b): 1 when either is not 0"),
    Builtin("not", APPLETNot, ONE_INTEGER, 0, "not(a): 1 when a is 0"),
    Builtin("isequal", APPLETIsEqual, TWO_INTEGERS, 0, "isequal(a, b): 1 when a = b"),
    Builtin("isnotequal", APPLETIsNotEqual, TWO_INTEGERS, 0, "isnotequal(a, b): 1 when a differs from b"),
    Builtin("isgreaterthan", APPLETIsGreaterThan, TWO_INTEGERS, 0, "isgreaterthan(a, b): 1 when a > b"),
    Builtin("islessthan", APPLETIsLessThan, TWO_INTEGERS, 0, "islessthan(a, b): 1 when a < b"),
    Builtin("isgreaterthanorequalto", APPLETIsGreaterThanOrEqualTo, TWO_INTEGERS, 0, "isgreaterthanorequalto(a, b): 1 when a >= b"),
    Builtin("islessthanorequalto", APPLETIsLessThanOrEqualTo, TWO_INTEGERS, 0, "islessthanorequalto(a, b): 1 when a <= b"),
    Builtin("random", APPLETRandom, ONE_INTEGER, 0, "random(n): a random number from 0 to one less than the magnitude of n"),
};

}  // namespace

const APPLETFAMILY appletArithmeticFunctions = {rows, sizeof rows / sizeof rows[0]};
