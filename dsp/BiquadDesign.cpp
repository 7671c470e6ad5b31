/*
 * Turns a section's kind, frequency, Q, gain and prototype values into the coefficients of a
 * second-order digital filter. DesignBiquad first has HasDesign refuse parameters its formulas
 * cannot take, then warps the frequency into K and applies the bilinear-transform formula of the
 * kind. Each formula divides by its leading denominator term, so a0 is an implied 1. No state is
 * kept between calls.
 */
#include "dsp/FilterSection.h"

#include <cmath>
#include <numbers>

namespace dsp {

namespace {

bool UsesQ(int kind)
{
    // The range relies on the order of the kinds, so one inserted between these two counts as
    // using Q.
    return (kind >= kPeak && kind <= kBandPass2) || kind == kAllPass2;
}

bool UsesPrototype(int kind)
{
    return kind >= kProtoLowPass1 && kind <= kProtoHighPass2General;
}

bool HasDesign(const FilterSection& s)
{
    if (s.Kind < kPeak || s.Kind > kAllPass2)
        return false;
    // Flat needs no parameters, so it passes even with a zero or NaN frequency; this must stay
    // ahead of the frequency test.
    if (s.Kind == kUnity)
        return true;
    // Written as a negated test so that NaN is refused too.
    if (!(s.Freq > 0.0 && s.Freq < kNyquistHz))
        return false;
    if (UsesQ(s.Kind) && !(s.Q > 0.0 && std::isfinite(s.Q)))
        return false;
    if (s.Kind <= kHighShelf && !std::isfinite(s.Gain))
        return false;
    if (UsesPrototype(s.Kind) && !(std::isfinite(s.A) && std::isfinite(s.B)))
        return false;
    // This kind divides by A and the next one by B; the other prototypes only multiply by them, so
    // zero is accepted there.
    if (s.Kind == kProtoLowPass1 && s.A == 0.0f)
        return false;
    if (s.Kind == kProtoLowPass2General && s.B == 0.0f)
        return false;
    return true;
}

} // namespace

// Returns false and leaves c as it was when the section has no design.
bool DesignBiquad(const FilterSection& s, BiquadCoefficients& c)
{
    if (!HasDesign(s))
        return false;
    // The tangent makes up for the frequency squeeze of the bilinear transform, so the response
    // lands on Freq; a quarter of the sample rate gives K = 1.
    const double K = std::tan(std::numbers::pi * s.Freq / kSampleRateHz);
    const double Q = s.Q;
    const double G = s.Gain;
    const double A = s.A;
    const double B = s.B;
    double D = 1.0;
    BiquadCoefficients r;
    switch (s.Kind) {
    case kPeak:
        // V is at least 1 in both branches and cut swaps numerator and denominator, so +6 and -6
        // dB (V about 1.995 each) cancel each other.
        if (G >= 0) {
            const double V = std::pow(10.0, 0.05 * G);
            D = 1 + K / Q + K * K;
            r.b0 = (1 + V * K / Q + K * K) / D;
            r.b1 = 2 * (K * K - 1) / D;
            r.b2 = (1 - V * K / Q + K * K) / D;
            r.a1 = r.b1;
            r.a2 = (1 - K / Q + K * K) / D;
        } else {
            const double V = std::pow(10.0, -0.05 * G);
            D = 1 + V * K / Q + K * K;
            r.b0 = (1 + K / Q + K * K) / D;
            r.b1 = 2 * (K * K - 1) / D;
            r.b2 = (1 - K / Q + K * K) / D;
            r.a1 = r.b1;
            r.a2 = (1 - V * K / Q + K * K) / D;
        }
        break;
    case kLowShelf:
        // At 0 Hz the sums of the coefficients reduce to 4VK^2 over 4K^2, a gain of V (10 for +20
        // dB); at Nyquist they reduce to unity.
        if (G >= 0) {
            const double V = std::pow(10.0, 0.05 * G);
            D = 1 + K / Q + K * K;
            r.b0 = (1 + std::sqrt(V) * K / Q + V * K * K) / D;
            r.b1 = 2 * (V * K * K - 1) / D;
            r.b2 = (1 - std::sqrt(V) * K / Q + V * K * K) / D;
            r.a1 = 2 * (K * K - 1) / D;
            r.a2 = (1 - K / Q + K * K) / D;
        } else {
            const double V = std::pow(10.0, -0.05 * G);
            D = 1 + std::sqrt(V) * K / Q + V * K * K;
            r.b0 = (1 + K / Q + K * K) / D;
            r.b1 = 2 * (K * K - 1) / D;
            r.b2 = (1 - K / Q + K * K) / D;
            r.a1 = 2 * (V * K * K - 1) / D;
            r.a2 = (1 - std::sqrt(V) * K / Q + V * K * K) / D;
        }
        break;
    case kHighShelf:
        if (G >= 0) {
            const double V = std::pow(10.0, 0.05 * G);
            D = 1 + K / Q + K * K;
            r.b0 = (V + std::sqrt(V) * K / Q + K * K) / D;
            r.b1 = 2 * (K * K - V) / D;
            r.b2 = (V - std::sqrt(V) * K / Q + K * K) / D;
            r.a1 = 2 * (K * K - 1) / D;
            r.a2 = (1 - K / Q + K * K) / D;
        } else {
            // The cut form scales numerator and denominator by different
            // divisors; their ratio is 1/V, so the shelf still ends at -G dB.
            const double V = std::pow(10.0, -0.05 * G);
            const double Db = V + std::sqrt(V) * K / Q + K * K;
            // Da is Db / V; dividing each side by its own leading term keeps a0 at 1.
            const double Da = 1 + std::sqrt(1 / V) * K / Q + K * K / V;
            r.b0 = (1 + K / Q + K * K) / Db;
            r.b1 = 2 * (K * K - 1) / Db;
            r.b2 = (1 - K / Q + K * K) / Db;
            r.a1 = 2 * (K * K / V - 1) / Da;
            r.a2 = (1 - std::sqrt(1 / V) * K / Q + K * K / V) / Da;
        }
        break;
    case kHighPass2:
        // The three b terms add up to zero, which blocks 0 Hz; the gain is Q at Freq and 1 at
        // Nyquist.
        D = 1 + K / Q + K * K;
        r.b0 = 1 / D;
        r.b1 = -2 / D;
        r.b2 = 1 / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - K / Q + K * K) / D;
        break;
    case kLowPass2:
        D = 1 + K / Q + K * K;
        r.b0 = K * K / D;
        r.b1 = 2 * K * K / D;
        r.b2 = K * K / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - K / Q + K * K) / D;
        break;
    case kBandPass2:
        D = Q + K + Q * K * K;
        r.b0 = 2 * K / D;
        r.b1 = 0;
        r.b2 = -2 * K / D;
        r.a1 = 2 * Q * (K * K - 1) / D;
        r.a2 = (Q - K + Q * K * K) / D;
        break;
    case kAllPass1Inverted: {
        D = 1 + K;
        // The numerator is the denominator reversed and negated, so only phase changes: the sign
        // is -1 at 0 Hz and +1 at Nyquist, the opposite of kAllPass1.
        const double t = (1 - K) / D;
        r.b0 = t;
        r.b1 = -1;
        r.b2 = 0;
        r.a1 = -t;
        r.a2 = 0;
        break;
    }
    case kLowPass1:
        D = 1 + K;
        r.b0 = K / D;
        r.b1 = K / D;
        r.b2 = 0;
        r.a1 = (K - 1) / D;
        r.a2 = 0;
        break;
    case kAllPass1: {
        D = K + 1;
        const double t = (K - 1) / D;
        r.b0 = t;
        r.b1 = 1;
        r.b2 = 0;
        r.a1 = t;
        r.a2 = 0;
        break;
    }
    case kUnity:
        break;
    case kProtoLowPass1:
        // Prototype 1 / (A s + 1); A = 1 gives the same filter as kLowPass1.
        D = 1 + K / A;
        r.b0 = (K / A) / D;
        r.b1 = (K / A) / D;
        r.b2 = 0;
        r.a1 = (K / A - 1) / D;
        r.a2 = 0;
        break;
    case kProtoLowPass2:
        // Prototype 1 / (s^2 + A s + 1), where A takes the place of 1 / Q: 1.4142 corresponds to a
        // Q of 0.7071.
        D = 1 + A * K + K * K;
        r.b0 = K * K / D;
        r.b1 = 2 * K * K / D;
        r.b2 = K * K / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - A * K + K * K) / D;
        break;
    case kProtoLowPass2General:
        // Prototype 1 / (B s^2 + A s + 1), divided through by B; B = 1 gives kProtoLowPass2.
        D = 1 + (A / B) * K + K * K / B;
        r.b0 = (K * K / B) / D;
        r.b1 = (2 * K * K / B) / D;
        r.b2 = (K * K / B) / D;
        r.a1 = 2 * (K * K / B - 1) / D;
        r.a2 = (1 - (A / B) * K + K * K / B) / D;
        break;
    case kProtoHighPass1:
        // The high-pass prototypes put 1 / s for s, so A and B multiply the powers of K instead of
        // dividing them.
        D = 1 + A * K;
        r.b0 = 1 / D;
        r.b1 = -1 / D;
        r.b2 = 0;
        r.a1 = (A * K - 1) / D;
        r.a2 = 0;
        break;
    case kProtoHighPass2:
        D = 1 + A * K + K * K;
        r.b0 = 1 / D;
        r.b1 = -2 / D;
        r.b2 = 1 / D;
        r.a1 = 2 * (K * K - 1) / D;
        r.a2 = (1 - A * K + K * K) / D;
        break;
    case kProtoHighPass2General:
        D = 1 + A * K + B * K * K;
        r.b0 = 1 / D;
        r.b1 = -2 / D;
        r.b2 = 1 / D;
        r.a1 = 2 * (B * K * K - 1) / D;
        r.a2 = (1 - A * K + B * K * K) / D;
        break;
    case kAllPass2:
        D = 1 + K / Q + K * K;
        r.b0 = (1 - K / Q + K * K) / D;
        r.b1 = 2 * (K * K - 1) / D;
        r.b2 = (1 + K / Q + K * K) / D;
        // The denominator is the numerator reversed, so the magnitude is 1 at every frequency.
        r.a1 = r.b1;
        r.a2 = r.b0;
        break;
    }
    c = r;
    return true;
}

} // namespace dsp
