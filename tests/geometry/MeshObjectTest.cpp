#include "MeshObject.h"

#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call as checked here: its name and its arguments.
struct SExpectedCall {
    std::string name;
    std::vector<double> args;
};

void ExpectCalls(const std::vector<SExpectedCall>& expected) {
    const std::vector<SGLCall>& calls = glrec::Calls();
    ASSERT_GE(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(calls[i].name, expected[i].name);
        EXPECT_EQ(calls[i].args, expected[i].args);
    }
}

class MeshObjectTest : public ::testing::Test {
protected:
    void SetUp() override { glrec::Reset(); }
};

TEST_F(MeshObjectTest, FirstSpongeFaceIsSentCornerByCorner) {
    EmitMeshObject(g_spongeObject);
    // Face 0: vertices (4, 0, 5), normals (0, 0, 0), texture coordinates (4, 0, 5). Only s and
    // t of a texture coordinate are sent; the -z tile of the atlas starts at (24/33, 16/33)
    // and is 9/33 wide for 90 units.
    const std::vector<double> normal = {0, 0, -1};
    ExpectCalls({
        {"glNormal3fv", normal},
        {"glTexCoord2fv", {25.0f / 33, 17.0f / 33}},
        {"glVertex3fv", {-35, -35, -45}},
        {"glNormal3fv", normal},
        {"glTexCoord2fv", {24.0f / 33, 16.0f / 33}},
        {"glVertex3fv", {-45, -45, -45}},
        {"glNormal3fv", normal},
        {"glTexCoord2fv", {25.0f / 33, 18.0f / 33}},
        {"glVertex3fv", {-35, -25, -45}},
    });
    EXPECT_EQ(glrec::Calls().size(), 9u * 1296u);
}

TEST_F(MeshObjectTest, EachCornerUsesItsOwnThreeIndices) {
    // Texture and normal indices that differ from the vertex indices show which array each
    // call reads from.
    const SMeshFace faces[2] = {{{0, 1, 2}, {1, 1, 1}, {2, 0, 1}},
                                {{2, 1, 0}, {0, 0, 0}, {0, 1, 2}}};
    float vertices[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const float normals[2][3] = {{0, 0, 1}, {0, 1, 0}};
    const float texCoords[3][3] = {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}};
    const SMeshObject object = {faces, 1, vertices, 3, normals, 2, texCoords, 3, 1};
    EmitMeshObject(object);
    ExpectCalls({
        {"glNormal3fv", {0, 1, 0}},
        {"glTexCoord2fv", {0.5f, 0.6f}},
        {"glVertex3fv", {1, 2, 3}},
        {"glNormal3fv", {0, 1, 0}},
        {"glTexCoord2fv", {0.1f, 0.2f}},
        {"glVertex3fv", {4, 5, 6}},
        {"glNormal3fv", {0, 1, 0}},
        {"glTexCoord2fv", {0.3f, 0.4f}},
        {"glVertex3fv", {7, 8, 9}},
    });
    // The face count decides how many faces are sent, not the array behind it.
    EXPECT_EQ(glrec::Calls().size(), 9u);
}

TEST_F(MeshObjectTest, ObjectWithoutFacesSendsNothing) {
    const SMeshObject empty = {g_spongeObject.faces,
                               0,
                               g_spongeObject.vertices,
                               1968,
                               g_spongeObject.normals,
                               6,
                               g_spongeObject.texCoords,
                               1968,
                               1};
    glBegin(GL_TRIANGLES);
    EmitMeshObject(empty);
    glEnd();
    EXPECT_EQ(glrec::Names(), "glBegin glEnd");
}

} // namespace
