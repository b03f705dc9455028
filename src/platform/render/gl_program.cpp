/*
 * Turns a vertex and a fragment source into a linked GL program, with 0 as the failure value at
 * both the compile and the link step. Both stages are compiled before either result is checked, so
 * one call logs the errors of both. A GL context must be current, and the caller owns the program
 * that comes back.
 */
#include "platform/render/gl_program.hpp"

#include "platform/core/log.hpp"

namespace eng {

namespace {

GLuint compileStage(GLenum type, const std::string& source, std::string_view label,
                    std::string_view channel) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(channel, std::string("shader ") + std::string(label) +
                                (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildGlProgram(const std::string& vertex, const std::string& fragment, std::string_view label,
                      std::string_view channel) {
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex, label, channel);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment, label, channel);
    // A stage that failed has already deleted its own shader, so only the one that compiled is
    // left to free.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; GL frees it along with the program, so
    // no shader handle outlives this call.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::error(channel, std::string("shader ") + std::string(label) + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace eng
