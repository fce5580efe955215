#pragma once

#include <string>
#include <vector>

// The file names of the compiled resources in their order: the font, the five logos by
// flavour, then the six knob images of each flavour.
inline std::vector<std::string> expectedResourceFiles()
{
    const char* const flavours[] { "ketchup", "mustard", "mayo", "bbq", "hotzorva" };
    const char* const knobs[] { "amount", "drive", "warmth", "brightness", "thickness", "output" };

    std::vector<std::string> files { "FusionPixel12.ttf" };

    for (auto* flavour : flavours)
        files.push_back (std::string ("logo-") + flavour + ".png");

    for (auto* flavour : flavours)
        for (auto* knob : knobs)
            files.push_back (std::string ("knob-") + flavour + "-" + knob + ".png");

    return files;
}
