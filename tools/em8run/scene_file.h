// Replaying a scene text line by line: each request runs as soon as it is
// read, and an error stops the replay with "file:line: message".
#pragma once

#include <string>
#include <string_view>

#include "run_stats.h"
#include "scene_state.h"

namespace em8run {

// `stats` may be null.  Throws RunError prefixed with "name:line: ".
void replayScene(Scene &scene, std::string_view text, const std::string &name, bool progress,
                 RunStats *stats);

// Reads a whole scene file ("-" for standard input).  Throws RunError.
std::string readSceneFile(const std::string &path);

// The built-in demo scene (the text of scenes/demo.em8).
std::string_view demoScene();

}  // namespace em8run
