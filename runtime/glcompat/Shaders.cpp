/*
 * Builds GLSL programs on demand from one vertex and one fragment source, specialised by a block
 * of #define lines made from the key. CPrograms::Get looks the key's bits up in a map; on a miss
 * it compiles both stages, links them, records the uniform locations and keeps the result, even a
 * failed one. Every call that reaches GL needs a current context, and so does the destructor when
 * programs are held.
 */
#include "Shaders.h"

#include <string>

namespace glcompat {

namespace {

// Fixed-function lighting with GL's defaults, which the program never changes: light 0 white,
// shining down -z in eye space, no ambient of its own; the scene's ambient 0.2; the material
// (the current colour under GL_COLOR_MATERIAL) takes 0.2 of the ambient and all the diffuse
// light, reflects no specular light and emits nothing. Lit colours are clamped per vertex.
const char* const kVertexSource = R"(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec3 a_normal;
layout(location = 3) in vec4 a_texCoord;
uniform mat4 u_mvp;
uniform mat4 u_modelview;
uniform mat3 u_normalMatrix;
uniform mat4 u_textureMatrix;
uniform vec4 u_ambient;
uniform vec4 u_diffuse;
out vec4 v_color;
out vec4 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
#if LIGHTING || SPHERE_S || SPHERE_T
    vec3 n = u_normalMatrix * a_normal;
#if NORMALIZE
    n = normalize(n);
#endif
#endif
#if LIGHTING
#if COLOR_MATERIAL
    vec4 ambient = a_color;
    vec4 diffuse = a_color;
#else
    vec4 ambient = u_ambient;
    vec4 diffuse = u_diffuse;
#endif
    vec3 c = 0.2 * ambient.rgb;
#if LIGHT0
    c += max(n.z, 0.0) * diffuse.rgb;
#endif
    v_color = vec4(clamp(c, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));
#else
    v_color = clamp(a_color, 0.0, 1.0);
#endif
#if TEXTURE
    vec4 t = a_texCoord;
#if SPHERE_S || SPHERE_T
    vec3 u = normalize((u_modelview * a_position).xyz);
    vec3 r = u - 2.0 * n * dot(n, u);
    float k = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
#if SPHERE_S
    t.s = r.x / k + 0.5;
#endif
#if SPHERE_T
    t.t = r.y / k + 0.5;
#endif
#endif
    v_texCoord = u_textureMatrix * t;
#else
    v_texCoord = vec4(0.0);
#endif
}
)";

const char* const kFragmentSource = R"(
precision highp float;
in vec4 v_color;
in vec4 v_texCoord;
uniform sampler2D u_sampler;
uniform vec2 u_textureSize;
out vec4 o_color;
void main() {
    vec4 c = v_color;
#if TEXTURE
    vec2 st = v_texCoord.st / v_texCoord.q;
    vec4 t = texture(u_sampler, st);
#if CLAMP_S || CLAMP_T
    // GL_CLAMP filters the border (transparent black) in: within half a texel of an edge the
    // texel's weight falls to a half at the edge itself.
    vec2 e = clamp(st, 0.0, 1.0) * u_textureSize;
    vec2 w = clamp(min(e + 0.5, u_textureSize - e + 0.5), 0.0, 1.0);
#if CLAMP_S
    t *= w.x;
#endif
#if CLAMP_T
    t *= w.y;
#endif
#endif
#if ALPHA_TEXTURE
    c.a *= t.a;
#else
    c *= t;
#endif
#endif
    o_color = c;
}
)";

// The version line must come first in a shader, so this text goes ahead of the source. Both stages
// get the same text and so agree on every switch.
std::string Defines(const SProgramKey& k) {
    std::string d = "#version 300 es\n";
    auto add = [&d](const char* name, bool on) {
        // Each name is defined even when off, since GLSL ES rejects an undefined name in #if.
        d += std::string("#define ") + name + (on ? " 1\n" : " 0\n");
    };
    add("LIGHTING", k.lighting);
    add("LIGHT0", k.light0);
    add("COLOR_MATERIAL", k.colorMaterial);
    add("NORMALIZE", k.normalize);
    add("TEXTURE", k.texture);
    // Sphere mapping only feeds texture coordinates, so without a texture it is switched off and
    // the normal is not computed for it.
    add("SPHERE_S", k.texture && k.sphereMapS);
    add("SPHERE_T", k.texture && k.sphereMapT);
    add("ALPHA_TEXTURE", k.alphaTexture);
    add("CLAMP_S", k.clampS);
    add("CLAMP_T", k.clampT);
    return d;
}

// Returns 0 on failure, with the shader object already freed.
GLuint Compile(GLenum kind, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Also ends the life of every reference Get has handed out.
void CPrograms::Clear() {
    for (auto& p : m_programs) {
        if (p.second.name != 0) {
            glDeleteProgram(p.second.name);
        }
    }
    m_programs.clear();
}

// The reference stays valid as other programs are added, because std::map does not move its
// elements; only Clear ends it.
const SProgram& CPrograms::Get(const SProgramKey& key) {
    const auto found = m_programs.find(key.Bits());
    if (found != m_programs.end()) {
        return found->second;
    }
    // The entry goes in before compiling, so a key that fails is remembered with name 0 and not
    // compiled again on each call.
    SProgram& p = m_programs[key.Bits()];
    const std::string defines = Defines(key);
    const GLuint vs = Compile(GL_VERTEX_SHADER, defines + kVertexSource);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines + kFragmentSource);
    if (vs == 0 || fs == 0) {
        // GL ignores deletion of shader 0, so this frees whichever stage did compile.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return p;
    }
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, fs);
    glLinkProgram(p.name);
    // An attached shader is only marked here and goes when its program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(p.name);
        p.name = 0;
        return p;
    }
    // A uniform the switches have removed gets location -1, which glUniform calls silently ignore.
    p.mvp = glGetUniformLocation(p.name, "u_mvp");
    p.modelview = glGetUniformLocation(p.name, "u_modelview");
    p.normalMatrix = glGetUniformLocation(p.name, "u_normalMatrix");
    p.textureMatrix = glGetUniformLocation(p.name, "u_textureMatrix");
    p.ambient = glGetUniformLocation(p.name, "u_ambient");
    p.diffuse = glGetUniformLocation(p.name, "u_diffuse");
    p.textureSize = glGetUniformLocation(p.name, "u_textureSize");
    p.sampler = glGetUniformLocation(p.name, "u_sampler");
    // glUniform1i acts on the current program, so it is bound for a moment. No program is bound
    // afterwards, so a caller must bind one after a Get that builds.
    glUseProgram(p.name);
    glUniform1i(p.sampler, 0);
    glUseProgram(0);
    return p;
}

} // namespace glcompat
