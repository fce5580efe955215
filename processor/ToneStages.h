#pragma once

#include "BandTypes.h"

#include <cmath>

// The tone stages around the shaper, shared by the single-band chain and every band of the
// three-band mode: before it, input gain, a warmth low-pass blend and a brightness boost; after it,
// a thickness boost and a 10 Hz DC blocker. Everything here is constant through one block.
struct ToneCoefficients
{
    static constexpr double twoPi = 6.283185307179586;

    ToneCoefficients (const BandSettings& settings, double inputGain, double sampleRate) noexcept
        : gIn (inputGain),
          warmth (static_cast<double> (settings.warmth)),
          brightness (static_cast<double> (settings.brightness)),
          thickness (static_cast<double> (settings.thickness))
    {
        // Warmth cut-off: 12 kHz at warmth 0 down to 1.2 kHz at 100.
        const auto cutoff = warmth * -108.0 + 12000.0;
        aW = cutoff <= 0.0 ? 1.0 : 1.0 - std::exp (cutoff * -twoPi / sampleRate);
        kW = (warmth / 100.0) * 0.85;
        aB = 1.0 - std::exp (-twoPi * 3000.0 / sampleRate);
        aT = 1.0 - std::exp (-twoPi * 250.0 / sampleRate);
        dcPole = std::exp (-twoPi * 10.0 / sampleRate);
    }

    // One sample of the pre-tone stage.
    double preTone (double x, ChannelState& s) const noexcept
    {
        const auto xg = x * gIn;
        s.warmthLowpass = (xg - s.warmthLowpass) * aW + s.warmthLowpass;
        const auto t = (s.warmthLowpass - xg) * kW + xg;
        s.brightnessLowpass = (t - s.brightnessLowpass) * aB + s.brightnessLowpass;
        return ((brightness * (t - s.brightnessLowpass)) / 100.0) * 0.45 + t;
    }

    // Thickness boost and DC blocker for one shaped sample; returns the blocked value.
    double postTone (double wet, ChannelState& s) const noexcept
    {
        s.thicknessLowpass = (wet - s.thicknessLowpass) * aT + s.thicknessLowpass;
        const auto th = ((thickness * s.thicknessLowpass) / 100.0) * 0.55 + wet;
        const auto y = dcPole * s.dcPrevOutput + (th - s.dcPrevInput);
        s.dcPrevInput = th;
        s.dcPrevOutput = y;
        return y;
    }

    double gIn, warmth, brightness, thickness;
    double aW = 1.0, kW = 0.0, aB = 0.0, aT = 0.0, dcPole = 0.0;
};

// Decibels to a gain factor, in double precision.
inline double decibelsToGain (float decibels) noexcept
{
    return std::pow (10.0, static_cast<double> (decibels) / 20.0);
}

// A percentage as a fraction limited to 0 … 1.
inline double percentToClampedFraction (float percent) noexcept
{
    const auto fraction = static_cast<double> (percent) / 100.0;
    return fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
}
