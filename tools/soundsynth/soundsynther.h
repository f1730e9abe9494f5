// Synthesised game sounds, 16-bit mono at 22050 Hz: the effects that are not
// speech, the crowd and the front-end tune.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundsynth {

constexpr int kRate = 22050;

// The recipe names: swish, bat, glove, glove2, radar, cheers, boos,
// crowd_loop, crowd_cheer, crowd_groan, crowd_applause, crowd_murmur, tune.
// The seed varies the crowd's clips. Empty for an unknown name.
std::vector<int16_t> Make(const std::string& recipe, uint32_t seed = 1);

// The crowd loop and the tune end where they begin: played again and again
// they join without a step.
bool Loops(const std::string& recipe);

}  // namespace soundsynth
