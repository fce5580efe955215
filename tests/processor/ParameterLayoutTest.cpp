#include "ZorvaplexAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, HasThirtyEightParameters)
{
    ZorvaplexAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 38);
}
