/*
 * Copies samples into a ring buffer whose free space a juce::AbstractFifo tracks, splitting a
 * write that wraps past the storage end into two copies.
 */
#include "SampleFifo.h"

#include <algorithm>

int pushToFifo (juce::AbstractFifo& fifo, float* storage, const float* source, int count) noexcept
{
    if (count <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (count, start1, size1, start2, size2);

    if (size1 > 0)
        std::copy (source, source + size1, storage + start1);
    if (size2 > 0)
        std::copy (source + size1, source + size1 + size2, storage + start2);

    const auto written = size1 + size2;
    // Commits only what was copied, so a full FIFO drops the excess.
    fifo.finishedWrite (written);
    return written;
}
