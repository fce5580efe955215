#pragma once

#include <juce_core/juce_core.h>

// Producer side of a sample FIFO: copies as many of the count samples as fit behind what the
// reader has not taken yet and drops the rest. Never blocks, never overwrites unread samples.
// Returns the number of samples written.
int pushToFifo (juce::AbstractFifo& fifo, float* storage, const float* source, int count) noexcept;
