/*
 * Draws what fixed-function GL calls ask for with ES 3.0 buffers and shaders. A primitive's
 * vertices enter at Emit, which either draws them at once through Draw or packs them into a list
 * entry that DrawList replays later. Each drawing route calls Prepare first, which picks a program
 * from the state in s and binds the vertex array, then points the attributes at a buffer and
 * draws. Shapes that ES lacks are rewritten on the way, as triangles when filled and as line pairs
 * when outlined. The ES objects are made on first use, so these calls need a current GL context.
 */
#include "Context.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace glcompat {

CContext& Context() {
    static CContext context;
    return context;
}

// Runs when the last list operation sharing this entry goes, so the GL context must still be
// current then.
SListDraw::~SListDraw() {
    if (buffer != 0) {
        glDeleteBuffers(1, &buffer);
    }
}

// Makes the record and its ES texture on first use of a name. Name 0 keeps es at 0, the default
// texture. nextTexture stays above the names seen: using 7 moves it to 8. The reference survives
// later insertions because the container is a map.
STexture& CContext::Texture(GLuint name) {
    STexture& t = textures[name];
    if (t.es == 0 && name != 0) {
        glGenTextures(1, &t.es);
    }
    if (name >= nextTexture) {
        nextTexture = name + 1;
    }
    return t;
}

SVertex CContext::Vertex(float x, float y, float z, float w) const {
    SVertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.position[3] = w;
    std::memcpy(v.color, s.color, sizeof v.color);
    std::memcpy(v.normal, s.normal, sizeof v.normal);
    std::memcpy(v.texCoord, s.texCoord, sizeof v.texCoord);
    return v;
}

// The input must not lie inside out, which is cleared before anything is read. Vertices that don't
// complete a shape are dropped: six vertices as GL_QUADS give one quad, split into 0,1,3 and
// 1,2,3, and vertices 4 and 5 are ignored.
GLenum FillTriangles(GLenum mode, const SVertex* v, size_t n, std::vector<SVertex>& out) {
    out.clear();
    auto triangle = [&](size_t a, size_t b, size_t c) {
        out.push_back(v[a]);
        out.push_back(v[b]);
        out.push_back(v[c]);
    };
    switch (mode) {
    case GL_QUADS:
        // Written as i + 3 < n because n - 3 would wrap round to a huge unsigned value for fewer
        // than three vertices.
        for (size_t i = 0; i + 3 < n; i += 4) {
            triangle(i, i + 1, i + 3);
            triangle(i + 1, i + 2, i + 3);
        }
        return GL_TRIANGLES;
    case GL_QUAD_STRIP:
        for (size_t i = 0; i + 3 < n; i += 2) {
            // Strip vertices zigzag, so the quad's outline is i, i+1, i+3, i+2; both triangles
            // follow that winding, which keeps culling right.
            triangle(i + 2, i, i + 3);
            triangle(i, i + 1, i + 3);
        }
        return GL_TRIANGLES;
    case GL_POLYGON:
        for (size_t i = 1; i + 1 < n; ++i) {
            triangle(i, i + 1, 0);
        }
        return GL_TRIANGLES;
    default:
        out.assign(v, v + n);
        return mode;
    }
}

// Each kept polygon becomes a closed loop of separate segments, so a quad yields eight vertices:
// 0-1, 1-2, 2-3, 3-0. An edge shared by two kept polygons comes out twice. Modes that aren't
// filled leave out empty.
void PolygonEdges(GLenum mode, const SVertex* v, size_t n,
                  const std::function<bool(const SVertex&, const SVertex&, const SVertex&)>& keep,
                  std::vector<SVertex>& out) {
    out.clear();
    auto outline = [&](std::initializer_list<size_t> corners) {
        const size_t* c = corners.begin();
        if (!keep(v[c[0]], v[c[1]], v[c[2]])) {
            return;
        }
        for (size_t k = 0; k < corners.size(); ++k) {
            out.push_back(v[c[k]]);
            out.push_back(v[c[(k + 1) % corners.size()]]);
        }
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3) {
            outline({i, i + 1, i + 2});
        }
        break;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; ++i) {
            // Every other triangle of a strip runs the other way round.
            if (i % 2 == 0) {
                outline({i, i + 1, i + 2});
            } else {
                // Swapping the first two corners restores the winding, so keep judges the facing
                // the same way for odd and even triangles.
                outline({i + 1, i, i + 2});
            }
        }
        break;
    case GL_TRIANGLE_FAN:
        for (size_t i = 1; i + 1 < n; ++i) {
            outline({0, i, i + 1});
        }
        break;
    case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4) {
            outline({i, i + 1, i + 2, i + 3});
        }
        break;
    case GL_QUAD_STRIP:
        for (size_t i = 0; i + 3 < n; i += 2) {
            outline({i, i + 1, i + 3, i + 2});
        }
        break;
    case GL_POLYGON:
        // The size test must come first, since keep reads three vertices.
        if (n >= 3 && keep(v[0], v[1], v[2])) {
            for (size_t k = 0; k < n; ++k) {
                out.push_back(v[k]);
                out.push_back(v[(k + 1) % n]);
            }
        }
        break;
    default:
        break;
    }
}

namespace {

bool IsFill(GLenum mode) {
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN ||
           mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON;
}

} // namespace

// When compiling, defined needs one entry per vertex, because DrawList indexes both together. An
// immediate draw ignores it, as its vertices already hold the current attributes.
void CContext::Emit(GLenum mode, std::vector<SVertex>&& vertices,
                    std::vector<unsigned char>&& defined) {
    if (vertices.empty()) {
        return;
    }
    if (!Compiling()) {
        Draw(mode, vertices.data(), vertices.size());
        return;
    }
    auto draw = std::make_shared<SListDraw>();
    draw->mode = mode;
    // Starts with every bit set so that the AND can only remove some. Masks 1 and 3 give
    // allDefined 1 and someDefined 3.
    draw->allDefined = kHasAll;
    for (unsigned char d : defined) {
        draw->allDefined &= d;
        draw->someDefined |= d;
    }
    std::vector<SVertex> fill;
    draw->fillMode = FillTriangles(mode, vertices.data(), vertices.size(), fill);
    draw->fillCount = static_cast<GLsizei>(fill.size());
    EnsureEs();
    glGenBuffers(1, &draw->buffer);
    glBindBuffer(GL_ARRAY_BUFFER, draw->buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fill.size() * sizeof(SVertex)),
                 fill.data(), GL_STATIC_DRAW);
    // The move has to follow FillTriangles, which reads these vertices. They are kept beside the
    // buffer for replays that need them in memory.
    draw->vertices = std::move(vertices);
    draw->defined = std::move(defined);
    // The operation shares ownership of the entry, so its buffer lives as long as the list can
    // replay it.
    Record([this, draw] { DrawList(*draw); });
}

// Replays from the entry's own buffer where it can. Otherwise it rebuilds the vertices from the
// state at the time of the call, working on a copy so the list stays unchanged for its next use.
void CContext::DrawList(const SListDraw& d) {
    const bool lines = IsFill(d.mode) && s.polygonFront == GL_LINE;
    // The second test finds attributes that only some vertices have: with someDefined 3 and
    // allDefined 1 it leaves 2, the normal. One draw can't take an attribute from both the buffer
    // and a constant. Outlines also come here because their edges are built from vertices in
    // memory.
    if (lines || (d.someDefined & ~d.allDefined) != 0) {
        // Some vertices take the current attributes: fill them in and draw as given.
        std::vector<SVertex> v = d.vertices;
        for (size_t i = 0; i < v.size(); ++i) {
            if ((d.defined[i] & kHasColor) == 0) {
                std::memcpy(v[i].color, s.color, sizeof s.color);
            }
            if ((d.defined[i] & kHasNormal) == 0) {
                std::memcpy(v[i].normal, s.normal, sizeof s.normal);
            }
            if ((d.defined[i] & kHasTexCoord) == 0) {
                std::memcpy(v[i].texCoord, s.texCoord, sizeof s.texCoord);
            }
        }
        Draw(d.mode, v.data(), v.size());
        return;
    }
    if (!Prepare()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, d.buffer);
    // No attribute is mixed at this point, so those outside allDefined were given by no vertex and
    // take the current value.
    PointAttributes(d.allDefined);
    glDrawArrays(d.fillMode, 0, d.fillCount);
}

void CContext::EnsureEs() {
    if (m_esReady) {
        return;
    }
    m_esReady = true;
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_stream);
}

// Replaces the buffer's whole store and leaves it bound, which PointAttributes relies on.
void CContext::Upload(GLuint buffer, const std::vector<SVertex>& vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SVertex)),
                 vertices.data(), GL_STREAM_DRAW);
}

// Needs the vertex array and the source buffer already bound, since glVertexAttribPointer records
// the buffer bound at that moment. Position always comes from the buffer; the others do so only if
// their bit is set.
void CContext::PointAttributes(unsigned char fromBuffer) {
    const GLsizei stride = sizeof(SVertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SVertex, position)));
    struct SAttribute {
        GLuint location;
        unsigned char bit;
        GLint size;
        size_t offset;
        const float* current;
    };
    // glVertexAttrib4fv reads four floats and the current normal has three, so it is padded.
    const float normal4[4] = {s.normal[0], s.normal[1], s.normal[2], 0.0f};
    const SAttribute attributes[] = {
        {kColor, kHasColor, 4, offsetof(SVertex, color), s.color},
        {kNormal, kHasNormal, 3, offsetof(SVertex, normal), normal4},
        {kTexCoord, kHasTexCoord, 4, offsetof(SVertex, texCoord), s.texCoord},
    };
    for (const SAttribute& a : attributes) {
        if ((fromBuffer & a.bit) != 0) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(a.offset));
        } else {
            // With the array off, the shader gets the one constant value for every vertex.
            glDisableVertexAttribArray(a.location);
            glVertexAttrib4fv(a.location, a.current);
        }
    }
}

// The vertices must not point into m_scratch, which is overwritten here.
void CContext::Draw(GLenum mode, const SVertex* vertices, size_t count) {
    if (IsFill(mode) && s.polygonFront == GL_LINE) {
        DrawLines(mode, vertices, count);
        return;
    }
    if (!Prepare()) {
        return;
    }
    const GLenum esMode = FillTriangles(mode, vertices, count, m_scratch);
    Upload(m_stream, m_scratch);
    PointAttributes(kHasAll);
    glDrawArrays(esMode, 0, static_cast<GLsizei>(m_scratch.size()));
}

// ES has no polygon mode, so the edges are drawn as GL_LINES. ES doesn't cull lines, so culling is
// worked out here on the CPU.
void CContext::DrawLines(GLenum mode, const SVertex* vertices, size_t count) {
    if (!Prepare()) {
        return;
    }
    // Culling comes before the polygon mode: a culled polygon draws no edges either. Facing is
    // the sign of the polygon's area after projection (front is counter-clockwise).
    const SMatrix mvp = Multiply(stacks[1].back(), stacks[0].back());
    const bool cull = s.cullFace;
    auto keep = [&mvp, cull](const SVertex& a, const SVertex& b, const SVertex& c) {
        if (!cull) {
            return true;
        }
        float x[3], y[3];
        const SVertex* p[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
            float clip[4];
            for (int r = 0; r < 4; ++r) {
                clip[r] = mvp.At(r, 0) * p[k]->position[0] + mvp.At(r, 1) * p[k]->position[1] +
                          mvp.At(r, 2) * p[k]->position[2] + mvp.At(r, 3) * p[k]->position[3];
            }
            // A corner at or behind the eye plane has no usable projection, and dividing by its w
            // would spoil the sign, so the polygon is kept.
            if (clip[3] <= 0.0f) {
                return true;
            }
            x[k] = clip[0] / clip[3];
            y[k] = clip[1] / clip[3];
        }
        // Twice the signed area. Corners (0,0), (1,0), (0,1) give 1 and are kept; the reverse
        // order gives -1 and is dropped, as is a polygon with zero area.
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        return area > 0.0f;
    };
    PolygonEdges(mode, vertices, count, keep, m_scratch);
    if (m_scratch.empty()) {
        return;
    }
    Upload(m_stream, m_scratch);
    PointAttributes(kHasAll);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_scratch.size()));
}

// Must run before attributes are set up, because it binds the vertex array that stores them. On
// false the caller draws nothing.
bool CContext::Prepare() {
    EnsureEs();
    SProgramKey key;
    key.lighting = s.lighting;
    key.light0 = s.light0;
    key.colorMaterial = s.colorMaterial;
    key.normalize = s.normalize;
    const STexture* texture = nullptr;
    if (s.texture2D) {
        const auto found = textures.find(s.texture);
        // Uses find so that drawing doesn't create a record. Without a level 0 image the texture
        // is left out of the program, as GL treats an incomplete texture as if texturing were off.
        if (found != textures.end() && (found->second.levels & 1) != 0) {
            const STexture& t = found->second;
            const bool mipmapped = t.minFilter != GL_NEAREST && t.minFilter != GL_LINEAR;
            // Counts the levels down to 1x1. An 8x4 texture has sizes 8, 4, 2, 1, so needed is 4
            // and chain is 15: bits 0 to 3 must all be set if the minifying filter uses mipmaps.
            int needed = 1;
            for (int size = std::max(t.width, t.height); size > 1; size /= 2) {
                ++needed;
            }
            // Shifting a 32-bit value by 32 is undefined, hence the separate case.
            const unsigned chain = needed >= 32 ? ~0u : (1u << needed) - 1u;
            if (!mipmapped || (t.levels & chain) == chain) {
                texture = &t;
            }
        }
    }
    if (texture != nullptr) {
        key.texture = true;
        key.sphereMapS = s.texGenS && s.texGenModeS == GL_SPHERE_MAP;
        key.sphereMapT = s.texGenT && s.texGenModeT == GL_SPHERE_MAP;
        key.alphaTexture = texture->base == GL_ALPHA;
        // GL_CLAMP differs from clamping to the edge only when linear filtering blends in the
        // border. ES has no such wrap mode, so the program key carries it.
        const bool linear = texture->magFilter == GL_LINEAR;
        key.clampS = linear && texture->wrapS == GL_CLAMP;
        key.clampT = linear && texture->wrapT == GL_CLAMP;
    }
    const SProgram& p = m_programs.Get(key);
    if (p.name == 0) {
        SetError(GL_INVALID_OPERATION);
        return false;
    }
    glUseProgram(p.name);
    glBindVertexArray(m_vao);
    const SMatrix& modelview = stacks[0].back();
    const SMatrix mvp = Multiply(stacks[1].back(), modelview);
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.m.data());
    // A location below zero means the program has no such uniform, so its value isn't worked out
    // or sent.
    if (p.modelview >= 0) {
        glUniformMatrix4fv(p.modelview, 1, GL_FALSE, modelview.m.data());
    }
    if (p.normalMatrix >= 0) {
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, NormalMatrix(modelview).data());
    }
    if (p.textureMatrix >= 0) {
        glUniformMatrix4fv(p.textureMatrix, 1, GL_FALSE, stacks[2].back().m.data());
    }
    if (p.ambient >= 0) {
        glUniform4fv(p.ambient, 1, s.materialAmbient);
    }
    if (p.diffuse >= 0) {
        glUniform4fv(p.diffuse, 1, s.materialDiffuse);
    }
    if (p.textureSize >= 0 && texture != nullptr) {
        glUniform2f(p.textureSize, static_cast<float>(texture->width),
                    static_cast<float>(texture->height));
    }
    return true;
}

// Copies the current colour into the material parts that track it. They keep the last colour
// copied once tracking is switched off.
void CContext::FollowColorMaterial() {
    if (!s.colorMaterial) {
        return;
    }
    const GLenum mode = s.colorMaterialMode;
    if (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE) {
        std::memcpy(s.materialAmbient, s.color, sizeof s.color);
    }
    if (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE) {
        std::memcpy(s.materialDiffuse, s.color, sizeof s.color);
    }
}

// Needs the GL context current, since clearing the lists and textures deletes ES objects. The
// state in s is only reset in memory; ApplyEs is what sends it to the driver.
void CContext::Reset() {
    lists.clear();
    compileList.reset();
    for (auto& t : textures) {
        if (t.second.es != 0) {
            glDeleteTextures(1, &t.second.es);
        }
    }
    textures.clear();
    m_programs.Clear();
    if (m_esReady) {
        glDeleteBuffers(1, &m_stream);
        glDeleteVertexArrays(1, &m_vao);
    }
    // Lets EnsureEs make new objects at the next draw.
    m_esReady = false;
    m_vao = m_stream = 0;
    s = SState();
    client = SClientState();
    error = GL_NO_ERROR;
    inBegin = false;
    pending.clear();
    pendingDefined.clear();
    nextList = 1;
    compiling = 0;
    callDepth = 0;
    for (auto& stack : stacks) {
        // Each stack keeps one matrix, because drawing calls back() without checking for an empty
        // stack.
        stack.assign(1, SMatrix());
    }
    attribStack.clear();
    clientStack.clear();
    nextTexture = 1;
}

// Sends the recorded state to ES. The switches, blending, masks and clear colour go out whatever
// groups holds; the viewport and texture binding only when their bits are set. Lighting and
// texturing switches have no ES counterpart and take effect through Prepare.
void CContext::ApplyEs(GLbitfield groups) {
    auto cap = [](GLenum c, bool on) { on ? glEnable(c) : glDisable(c); };
    cap(GL_BLEND, s.blend);
    cap(GL_DEPTH_TEST, s.depthTest);
    cap(GL_CULL_FACE, s.cullFace);
    cap(GL_SCISSOR_TEST, s.scissorTest);
    cap(GL_DITHER, s.dither);
    glBlendFunc(s.blendSrc, s.blendDst);
    glDepthMask(s.depthMask);
    glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    if ((groups & GL_VIEWPORT_BIT) != 0) {
        glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    }
    if ((groups & GL_TEXTURE_BIT) != 0) {
        const auto found = textures.find(s.texture);
        // A name with no record binds texture 0 instead of creating one.
        glBindTexture(GL_TEXTURE_2D, found == textures.end() ? 0 : found->second.es);
    }
}

} // namespace glcompat
