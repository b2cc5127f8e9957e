#pragma once
// Standard normal and gamma variates in double precision on a tRandomStream's uniforms,
// for the simulation of the difference between two tasks, which needs four normals and two
// gammas a draw where the single case needs one of each: the library's samplers work in
// extended precision with a logarithm in many of their draws, and at this rate would make
// the difference's draws twice as dear as the single case's. A draw's variates need no
// more than a double: the Monte Carlo error of a mean of 10^8 draws is about 1e-4 of it.
//
//   NormalPairs   the polar method: (v1, v2) uniform on the square [-1, 1]^2 until
//                 s = v1^2 + v2^2 lies in (0, 1), then v1 f and v2 f with
//                 f = sqrt(-2 ln(s) / s) are two independent standard normals; the second
//                 is kept for the next call. 4 / pi uniform pairs a pair of normals.
//   GammaVariate  shape a >= 1: the squeeze method for gamma variates on a normal and a
//                 uniform (d = a - 1/3, c = 1 / sqrt(9 d); x normal, v = (1 + c x)^3,
//                 accept d v when v > 0 and u < 1 - 0.0331 x^4, or else when
//                 ln u < x^2 / 2 + d (1 - v + ln v)); about 0.95 of the tries are kept at
//                 a = 1 and more for larger a; the logarithms are needed only when the
//                 squeeze fails (a few percent of the tries).
//                 Shape a < 1: G(a) = G(a + 1) U^(1 / a) with U uniform.
// Every uniform comes from the stream, so a block's variates depend on its seed alone.
#include <cmath>

#include "RandomStream.h"

class NormalPairs {
public:
    explicit NormalPairs(stats::tRandomStream& stream) : stream_(stream) {}

    double operator()()
    {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        for (;;) {
            const double v1 = 2 * static_cast<double>(stream_.Uniform()) - 1;
            const double v2 = 2 * static_cast<double>(stream_.Uniform()) - 1;
            const double s = v1 * v1 + v2 * v2;
            if (s >= 1 || s == 0)
                continue;
            const double f = std::sqrt(-2 * std::log(s) / s);
            spare_ = v2 * f;
            hasSpare_ = true;
            return v1 * f;
        }
    }

    double Uniform() { return static_cast<double>(stream_.Uniform()); }

private:
    stats::tRandomStream& stream_;
    double spare_ = 0;
    bool hasSpare_ = false;
};

class GammaVariate {
public:
    // shape > 0; the caller checks it.
    explicit GammaVariate(double shape)
        : boosted_(shape < 1), inverseShape_(1 / shape), d_((shape < 1 ? shape + 1 : shape) - 1.0 / 3),
          c_(1 / std::sqrt(9 * d_))
    {
    }

    double operator()(NormalPairs& source) const
    {
        for (;;) {
            const double x = source();
            const double t = 1 + c_ * x;
            if (t <= 0)
                continue;
            const double v = t * t * t;
            const double u = source.Uniform();
            const double x2 = x * x;
            if (u < 1 - 0.0331 * x2 * x2 || std::log(u) < x2 / 2 + d_ * (1 - v + std::log(v))) {
                const double g = d_ * v;
                return boosted_ ? g * std::pow(source.Uniform(), inverseShape_) : g;
            }
        }
    }

private:
    bool boosted_;         // shape < 1: drawn at shape + 1, then scaled by U^(1 / shape)
    double inverseShape_;
    double d_;
    double c_;
};
