/*
 * Keeps the recent audio as two parallel rings of clamped samples and draws them as two envelope
 * lanes. pushSamples writes each input/output pair at writePos, advances it with wraparound and
 * counts filled up to ringSize; paint steps back numPairs from writePos and reduces each two-pixel
 * column to the min and max of its span, oldest at the left. Nothing here repaints: sampleRate and
 * accent are read at each paint, so the editor sets them and calls repaint.
 */
#include "ZorvaWaveformView.h"

#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double windowSeconds = 2.5;
    const juce::Colour quarterRow { 0xffedd8a8 };

    // Full scale is the lane's edge. A sample that is not a number (a host can send one) is
    // kept as silence, so that it can never reach the pixel arithmetic.
    float clampSample (float sample)
    {
        if (std::isnan (sample))
            return 0.0f;
        return sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
    }
}

ZorvaWaveformView::ZorvaWaveformView()
    : inputRing ((size_t) ringSize, 0.0f),
      outputRing ((size_t) ringSize, 0.0f)
{
    setInterceptsMouseClicks (false, false);
}

ZorvaWaveformView::~ZorvaWaveformView() = default;

void ZorvaWaveformView::pushSamples (const float* input, int numInput, const float* output, int numOutput)
{
    // Samples past the shorter buffer are dropped, so the two rings stay paired index for index.
    const auto numPairs = std::min (numInput, numOutput);

    for (int i = 0; i < numPairs; ++i)
    {
        inputRing[(size_t) writePos] = clampSample (input[i]);
        outputRing[(size_t) writePos] = clampSample (output[i]);
        writePos = (writePos + 1) % ringSize;

        if (filled < ringSize)
            ++filled;
    }
}

void ZorvaWaveformView::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.setColour (Palette::ink);
    g.drawRect (0, 0, width, height, 2);
    g.setColour (Palette::boxFace);
    g.fillRect (2, 2, width - 4, height - 4);

    // Each lane: zero line at its middle, full scale amp pixels above and below it.
    const auto half = height / 2;
    // For an 80-pixel view: half 40, quarter 20, input zero at 20, output zero at 60, amp 17 and
    // halfScale 8, so the faint rows sit at 12, 28, 52 and 68 and the divider at 39.
    const auto quarter = height / 4;
    const auto inputZero = quarter;
    const auto outputZero = half + quarter;
    const auto amp = (float) (quarter - 3);
    const auto halfScale = (quarter - 3) / 2;

    g.setColour (Palette::rule);
    g.fillRect (2, inputZero, width - 4, 1);
    g.fillRect (2, outputZero, width - 4, 1);
    g.setColour (quarterRow);
    g.fillRect (2, inputZero - halfScale, width - 4, 1);
    g.fillRect (2, inputZero + halfScale, width - 4, 1);
    g.fillRect (2, outputZero - halfScale, width - 4, 1);
    g.fillRect (2, outputZero + halfScale, width - 4, 1);
    g.setColour (Palette::rule);
    g.fillRect (2, half - 1, width - 4, 1);

    // The window: 2.5 seconds of pairs, or all that are held if fewer.
    const auto windowPairs = sampleRate * windowSeconds;
    // A rate that is zero, negative or not a number gives 0 pairs, and numPairs never exceeds
    // filled; at 48 kHz the window is 120000 pairs.
    const auto numPairs = windowPairs >= (double) filled ? filled
                                                         : (windowPairs > 0.0 ? (int) windowPairs : 0);

    if (numPairs >= 2)
    {
        if (width >= 6)
        {
            // Two pixels per column inside the 2-pixel frame: a 712-wide view gives 354 columns.
            const auto cols = (width - 4) / 2;
            // age runs from 0 at the leftmost column to 1 at the rightmost; the max keeps denom at
            // least 1.
            const auto denom = (float) (std::max (cols, 2) - 1);
            // Oldest pair of the window; adding 2 * ringSize keeps the dividend non-negative.
            const auto start = (writePos - numPairs + 2 * ringSize) % ringSize;

            for (int i = 0; i < cols; ++i)
            {
                const auto t0 = (int) ((double) numPairs * (double) i / (double) cols);
                const auto t1 = (int) ((double) numPairs * (double) (i + 1) / (double) cols);
                // At least one pair per column, so with fewer pairs than columns, neighbours
                // repeat a sample: 100 pairs over 354 columns give column 0 the span 0..0 alone.
                const auto count = std::max (t0 + 1, t1) - t0;

                auto minIn = 1.0f, maxIn = -1.0f, minOut = 1.0f, maxOut = -1.0f;

                for (int t = t0; t < t0 + count; ++t)
                {
                    // ringSize is a power of two, so the mask wraps the index like a modulo.
                    const auto index = (size_t) ((start + t) & (ringSize - 1));
                    const auto in = inputRing[index];
                    const auto out = outputRing[index];

                    if (in < minIn) minIn = in;
                    if (in > maxIn) maxIn = in;
                    if (out < minOut) minOut = out;
                    if (out > maxOut) maxOut = out;
                }

                const auto x = 2 + 2 * i;
                const auto age = (float) i / denom;

                const auto inTop = (int) (maxIn * amp);
                const auto inBottom = (int) (minIn * amp);

                // Truncation toward zero means a span under one pixel step draws nothing; the
                // input lane shows only its upper and lower edge, one pixel each.
                if (inTop > inBottom)
                {
                    g.setColour (accent.withAlpha (age * 0.45f + 0.35f));
                    g.fillRect (x, inputZero - inTop, 2, 1);
                    g.fillRect (x, inputZero - inBottom - 1, 2, 1);
                }

                const auto outTop = (int) (maxOut * amp);
                const auto outBottom = (int) (minOut * amp);

                if (outTop > outBottom)
                {
                    const auto y0 = outputZero - outTop;
                    const auto y1 = outputZero - outBottom;

                    g.setColour (accent.withAlpha (age * 0.35f + 0.25f));
                    g.fillRect (x, y0, 2, y1 - y0);

                    // The two 2-pixel caps need at least 4 pixels so that they do not overlap.
                    if (y1 - y0 >= 4)
                    {
                        g.setColour (accent);
                        g.fillRect (x, y0, 2, 2);
                        g.fillRect (x, y1 - 2, 2, 2);
                    }
                }
            }
        }

        g.setColour (accent);
        // The now-bar, drawn whenever two pairs are held, even when the view is too narrow for
        // columns.
        g.fillRect (width - 4, 2, 2, height - 4);
    }

    // No typeface named: the default look-and-feel supplies the pixel font.
    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (accent);
    g.drawText (juce::CharPointer_UTF8 ("\xe8\xbe\x93\xe5\x85\xa5"), juce::Rectangle<int> (6, 4, 40, 14),  // "input"
                juce::Justification::centredLeft, true);
    g.setColour (Palette::ink);
    g.drawText (juce::CharPointer_UTF8 ("\xe8\xbe\x93\xe5\x87\xba"), juce::Rectangle<int> (6, half + 4, 40, 14), // "output"
                juce::Justification::centredLeft, true);
}
