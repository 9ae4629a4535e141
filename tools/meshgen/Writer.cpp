/*
 * Formats finished object tables as the text of a C++ source file and returns it without touching
 * the disk. For each object the faces, vertices, normals and texture coordinates are appended to
 * one string, while the matching records are gathered in a second string. The records go last
 * because they refer to the tables by name.
 */
#include "MeshGen.h"

#include <cstdio>

namespace {

// A float as a C++ literal that reads back as the same float: nine significant digits, never a
// negative zero, always with a point or an exponent before the f.
std::string FloatLiteral(float value) {
    // Negative zero compares equal to zero, so the assignment drops its sign.
    if (value == 0.0f) {
        value = 0.0f;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    // The format prints 90 as "90", and "90f" is not a valid literal; it becomes "90.0f". A text
    // such as "1e-05" already has its exponent.
    if (literal.find_first_of(".e") == std::string::npos) {
        literal += ".0";
    }
    return literal + "f";
}

std::string Row(const std::array<float, 3>& row) {
    return "{" + FloatLiteral(row[0]) + ", " + FloatLiteral(row[1]) + ", " + FloatLiteral(row[2]) +
           "}";
}

void Table(std::string& out, const std::string& declaration,
           const std::vector<std::array<float, 3>>& rows) {
    out += declaration + " = {\n";
    for (const auto& row : rows) {
        out += "    " + Row(row) + ",\n";
    }
    out += "};\n";
}

// Line comments holding the text, words wrapped before column 100.
std::string Comment(const std::string& text) {
    std::string out;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(at, end - at);
        // The 3 covers the comment mark and its space, the 1 the blank before the word. A word too
        // long for any line stays whole on a line of its own.
        if (!line.empty() && 3 + line.size() + 1 + word.size() > 100) {
            out += "// " + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty()) {
        out += "// " + line + "\n";
    }
    return out;
}

} // namespace

std::string WriteObjectSource(const std::string& comment, const std::string& name,
                              const std::vector<SObjectTables>& objects, bool isArray) {
    std::string out = Comment(comment);
    out += "// Written by brimsel_meshgen (tools/meshgen): change the generator, not this file.\n";
    out += "#include \"MeshObject.h\"\n\n";
    // One row per line, so that row n of a table sits a fixed number of lines below its start.
    out += "// clang-format off\nnamespace {\n";
    std::string records;
    for (size_t i = 0; i < objects.size(); ++i) {
        const SObjectTables& o = objects[i];
        const std::string prefix = "g_" + name + (isArray ? std::to_string(i) : std::string());
        const std::string faceCount = std::to_string(o.faceVertices.size());
        const std::string vertexCount = std::to_string(o.vertices.size());
        const std::string normalCount = std::to_string(o.normals.size());
        out += "\nconst SMeshFace " + prefix + "Faces[" + faceCount + "] = {\n";
        for (size_t f = 0; f < o.faceVertices.size(); ++f) {
            const auto& v = o.faceVertices[f];
            // One normal serves all three corners, so faces are flat shaded. Corner numbers are
            // used for positions and texture coordinates alike, so both tables must run in
            // parallel.
            const std::string n = std::to_string(o.faceNormals[f]);
            const std::string corners =
                std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]);
            out +=
                "    {{" + corners + "}, {" + n + ", " + n + ", " + n + "}, {" + corners + "}},\n";
        }
        out += "};\n\n";
        Table(out, "float " + prefix + "Vertices[" + vertexCount + "][3]", o.vertices);
        out += "\n";
        Table(out, "const float " + prefix + "Normals[" + normalCount + "][3]", o.normals);
        out += "\n";
        // The size comes from the vertices: surplus texture rows would not compile, and absent
        // ones would read as zeros.
        Table(out, "const float " + prefix + "TexCoords[" + vertexCount + "][3]", o.texCoords);
        records += "    {" + prefix + "Faces, " + faceCount + ", " + prefix + "Vertices, " +
                   vertexCount + ", " + prefix + "Normals, " + normalCount + ", " + prefix +
                   "TexCoords, " + vertexCount + ", 1},\n";
    }
    out += "\n} // namespace\n// clang-format on\n\n";
    if (isArray) {
        out += "const SMeshObject g_" + name + "Objects[" + std::to_string(objects.size()) +
               "] = {\n" + records + "};\n";
    } else {
        // One record: its row without the trailing comma, on its own line when it does not fit.
        const std::string head = "const SMeshObject g_" + name + "Object = ";
        // Cuts the four leading spaces and the final comma and line break, 6 characters in all.
        // This form expects exactly one object; with none, substr throws.
        const std::string record = records.substr(4, records.size() - 6);
        if (head.size() + record.size() + 1 <= 100) {
            out += head + record + ";\n";
        } else {
            // The opening brace moves up to the head's line, so it is dropped from the record.
            out += head + "{\n    " + record.substr(1) + ";\n";
        }
    }
    return out;
}
