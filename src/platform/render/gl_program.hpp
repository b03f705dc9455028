#pragma once

// Engine-internal: shared by the renderer and the interface's GL backend. Includes the GL
// loader, so only engine .cpp files that draw include it.

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace eng {

// Compiles both stages and links them; 0, with a log line on `channel` naming `label` and the
// compiler's or linker's words, when either fails.
GLuint buildGlProgram(const std::string& vertex, const std::string& fragment, std::string_view label,
                      std::string_view channel);

}  // namespace eng
