#include "RoundTripFilter.h"
#include "RoundTripKernels.h"

#include <algorithm>
#include <cmath>

std::vector<float> RoundTripFilter::measureResponse (juce::dsp::Oversampling<float>& oversampler, int numChannels,
                                                     int maximumBlockSize)
{
    // Long enough for the response to die away well below float resolution.
    constexpr int length = 1024;
    constexpr double threshold = 3.0e-8;

    juce::AudioBuffer<float> impulse (std::max (1, numChannels), length);
    impulse.clear();
    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
        impulse.setSample (ch, 0, 1.0f);

    // In pieces no longer than the oversampler was initialised for.
    const auto piece = static_cast<size_t> (std::max (1, maximumBlockSize));
    oversampler.reset();

    for (size_t start = 0; start < static_cast<size_t> (length); start += piece)
    {
        juce::dsp::AudioBlock<float> block (impulse);
        auto part = block.getSubBlock (start, std::min (piece, static_cast<size_t> (length) - start));
        oversampler.processSamplesUp (part);
        oversampler.processSamplesDown (part);
    }

    oversampler.reset();

    const auto* h = impulse.getReadPointer (0);
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
        peak = std::max (peak, std::abs (static_cast<double> (h[i])));

    int end = length;
    while (end > 1 && std::abs (static_cast<double> (h[end - 1])) < threshold * peak)
        --end;

    return { h, h + end };
}

void RoundTripFilter::prepare (const std::vector<float>& response, int numChannels, int latencyInSamples)
{
    kernel = round_trip::kernels::convolver();
    numTaps = static_cast<int> (response.size());
    latency = std::clamp (latencyInSamples, 0, std::max (0, numTaps - 1));
    reversedTaps.assign (response.rbegin(), response.rend());

    Line line;
    line.samples.assign (static_cast<size_t> (std::max (0, numTaps - 1) + room) + round_trip::kernels::linePadding, 0.0f);
    line.raw.assign (static_cast<size_t> (latency), 0.0f);
    lines.assign (static_cast<size_t> (std::max (0, numChannels)), line);
    reset();
}

void RoundTripFilter::reset() noexcept
{
    for (auto& line : lines)
    {
        std::fill (line.samples.begin(), line.samples.end(), 0.0f);
        line.end = std::max (0, numTaps - 1);
        std::fill (line.raw.begin(), line.raw.end(), 0.0f);
        line.rawPosition = 0;
    }
}

namespace
{
    // A sample that is not a finite number counts as silence in the round trip.
    float finiteOrSilence (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }
} // namespace

void RoundTripFilter::process (int channel, const float* input, float* roundTrip, float* delayed,
                               int numSamples) noexcept
{
    if (channel < 0 || static_cast<size_t> (channel) >= lines.size() || numTaps == 0)
    {
        // Never prepared for this channel: nothing has come in, so silence goes out.
        for (auto* out : { roundTrip, delayed })
            if (out != nullptr)
                std::fill_n (out, std::max (0, numSamples), 0.0f);
        return;
    }

    auto& line = lines[static_cast<size_t> (channel)];
    auto* samples = line.samples.data();
    const auto history = numTaps - 1;
    const auto convolve = roundTrip != nullptr ? kernel.convolve : nullptr;

    for (int start = 0; start < numSamples; start += room)
    {
        const auto count = std::min (room, numSamples - start);

        if (line.end + count > history + room)
        {
            std::copy (samples + line.end - history, samples + line.end, samples);
            line.end = history;
        }

        // Every input sample enters the line before any output of the same stretch is written,
        // so an output may be the input itself.
        auto* fresh = samples + line.end;
        for (int j = 0; j < count; ++j)
            fresh[j] = finiteOrSilence (input[start + j]);

        // The delayed input comes from a ring of its own that keeps the samples as they came.
        if (latency == 0)
        {
            if (delayed != nullptr && delayed != input)
                std::copy_n (input + start, count, delayed + start);
        }
        else
        {
            auto* raw = line.raw.data();
            auto position = line.rawPosition;
            for (int j = 0; j < count; ++j)
            {
                const auto incoming = input[start + j];
                const auto outgoing = raw[position];
                raw[position] = incoming;
                position = position + 1 == latency ? 0 : position + 1;
                if (delayed != nullptr)
                    delayed[start + j] = outgoing;
            }
            line.rawPosition = position;
        }

        if (convolve != nullptr)
            convolve (fresh - history, reversedTaps.data(), static_cast<size_t> (numTaps), roundTrip + start,
                      static_cast<size_t> (count));

        line.end += count;
    }
}
