#include "ZorvaplexAudioProcessor.h"

#include <benchmark/benchmark.h>
