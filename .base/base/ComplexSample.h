#pragma once

#include <QMetaType>

#include <type_traits>

// One complex sample: the real part (I), then the imaginary part (Q), with no
// padding, so that arrays and vectors of samples are plain interleaved doubles.
struct complex
{
    double re;
    double im;

    constexpr complex(double dRe = 0.0, double dIm = 0.0) : re(dRe), im(dIm) {}

    // Both hold 0 + 1i.
    static const complex i;
    static const complex j;
};

constexpr complex operator+(const complex &a, const complex &b) { return complex(a.re + b.re, a.im + b.im); }
constexpr complex operator-(const complex &a, const complex &b) { return complex(a.re - b.re, a.im - b.im); }
constexpr complex operator*(const complex &a, const complex &b)
{
    return complex(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
}
constexpr complex operator*(const complex &a, double d) { return complex(a.re * d, a.im * d); }
constexpr bool operator==(const complex &a, const complex &b) { return a.re == b.re && a.im == b.im; }
constexpr bool operator!=(const complex &a, const complex &b) { return !(a == b); }

static_assert(sizeof(complex) == 2 * sizeof(double), "complex must be two packed doubles");
static_assert(std::is_standard_layout<complex>::value && std::is_trivially_copyable<complex>::value,
              "complex must be a plain pair of doubles");

// Carried by queued signals and by QVariant.
Q_DECLARE_METATYPE(complex)
