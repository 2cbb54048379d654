/*
 * Builds GL programs from pairs of shader sources, hands them out by name and defines, and keeps
 * their uniforms in step with the current matrices and display colour. GetProgram builds through
 * LoadProgram and CompileShader and stores the result in a map that owns it; UseProgram then makes
 * one current by id. The matrix setters only store values, which reach GL at the next UseProgram,
 * so matrices and colour are set first and the program is selected last. A record of the last
 * matrices sent, shared by all programs, lets a repeated UseProgram skip what has not changed.
 */
#include "engine/render/ShaderManager.h"

#include "engine/core/Debug.h"
#include "engine/core/LoadCosts.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/GLApi.h"
#include "engine/render/Matrix4.h"
#include "engine/render/RenderDevice.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Gantry {
namespace {

// What was last sent, shared by all programs.
struct SentUniforms {
    // One shared copy is enough because a newly selected program is sent every matrix it has,
    // whatever is recorded here. A matrix the current program lacks keeps its older entry, which
    // is not compared for that program.
    float world[16];
    float view[16];
    float texture[16];
    float projection[16];
    Colour displayColour;
    SentUniforms() {
        Matrix4::Identity(world);
        Matrix4::Identity(view);
        Matrix4::Identity(texture);
        Matrix4::Identity(projection);
    }
};
SentUniforms g_sent;

// A null list counts as an empty one. Order matters: the same two defines swapped make a different
// program.
bool DefinesEqual(const ShaderDefines& a, const ShaderDefines* b) {
    if (b == nullptr) return a.empty();
    if (a.size() != b->size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiString::Compare(a[i], (*b)[i]) != 0) return false;
    }
    return true;
}

// Prints the compile or link log as a warning. GL's length includes the closing zero, so a length
// of 0 or 1 means there is no text to show.
void DropInfoLog(bool program, GLuint name) {
    GLint length = 0;
    if (program) {
        Gl().GetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
    } else {
        Gl().GetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 1) return;
    std::string log(static_cast<size_t>(length) + 1, '\0');
    if (program) {
        Gl().GetProgramInfoLog(name, length, nullptr, log.data());
    } else {
        Gl().GetShaderInfoLog(name, length, nullptr, log.data());
    }
    WarningPrint("shader %s log: %s\n", program ? "link" : "compile", log.c_str());
}

// Scales a vector to length 1: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector is
// copied as it is, which avoids dividing by zero.
void NormaliseTriplet(const float* in, float* out) {
    float len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i) out[i] = len > 0.0f ? in[i] / len : in[i];
}

bool IsPrecision(const std::string& t) {
    return t == "mediump" || t == "lowp" || t == "highp";
}

}  // namespace

// Splits each line into tokens at spaces, tabs, semicolons and opening brackets. For "uniform
// mediump vec4 bones[12];" they are uniform, mediump, vec4, bones and 12], giving type vec4 and
// name bones. Text after the last newline is not scanned. Preprocessor conditions are not
// evaluated, so a declaration in a disabled block is listed too.
void ScanShaderDeclarations(const char* source, size_t length, std::vector<ShaderVariable>& out) {
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (source[i] != '\n') continue;
        std::string line(source + start, i - start);
        start = i + 1;
        std::vector<std::string> tokens;
        std::string token;
        for (char c : line) {
            if (c == ';') c = ' ';
            if (c == ' ' || c == '\t' || c == '[') {
                if (!token.empty()) tokens.push_back(token), token.clear();
            } else {
                token += c;
            }
        }
        if (!token.empty()) tokens.push_back(token);
        if (tokens.size() < 3) continue;
        const bool attribute = tokens[0] == "attribute";
        if (!attribute && tokens[0] != "uniform") continue;
        size_t typeAt = 1;
        // A precision word pushes type and name one token along; four tokens are required then, so
        // that typeAt + 1 stays in range.
        if (IsPrecision(tokens[1]) && tokens.size() >= 4) typeAt = 2;
        ShaderVariable v;
        v.type = AsciiString(tokens[typeAt]);
        const std::string& name = tokens[typeAt + 1];
        v.name = AsciiString(name.substr(0, name.find('[')));
        v.attribute = attribute ? 1 : 0;
        out.push_back(std::move(v));
    }
}

ShaderProgram::ShaderProgram(int32_t id, const char* name, const ShaderDefines* defines)
    : m_id(id), m_name(name) {
    for (int32_t& l : m_locations) l = -1;
    if (defines != nullptr) m_defines = *defines;
}

ShaderProgram::~ShaderProgram() {
    Release();
}

int32_t ShaderProgram::GetUniformLocation(const char* name) const {
    return Gl().GetUniformLocation(static_cast<GLuint>(m_program), name);
}

namespace {
const ShaderProgram::Location kAttributes[8] = {ShaderProgram::kPosition,     ShaderProgram::kNormal,
                                                ShaderProgram::kTangent,      ShaderProgram::kBitangent,
                                                ShaderProgram::kVertexColour, ShaderProgram::kUV,
                                                ShaderProgram::kBoneWeights,  ShaderProgram::kBoneIndexs};
}

// Only switches the attribute arrays on. The caller still has to point them at vertices before
// drawing, since locations differ from program to program.
void ShaderProgram::Bind() {
    m_bound = 1;
    Gl().UseProgram(static_cast<GLuint>(m_program));
    for (Location a : kAttributes) {
        if (m_locations[a] != -1) Gl().EnableVertexAttribArray(static_cast<GLuint>(m_locations[a]));
    }
}

// Turns off the arrays Bind turned on, using this program's own locations. An array left on would
// still be fetched by the next program's draws, from a pointer that may no longer be valid.
void ShaderProgram::Unbind() {
    Gl().UseProgram(0);
    for (Location a : kAttributes) {
        if (m_locations[a] != -1) Gl().DisableVertexAttribArray(static_cast<GLuint>(m_locations[a]));
    }
    m_bound = 0;
}

// A second call deletes nothing, because the names go back to -1. GL itself puts off deleting a
// program that is in use until another one replaces it.
void ShaderProgram::Release() {
    if (m_program != -1 || m_vertexShader != -1 || m_fragmentShader != -1) {
        if (m_program != -1) Gl().DeleteProgram(static_cast<GLuint>(m_program));
        if (m_vertexShader != -1) Gl().DeleteShader(static_cast<GLuint>(m_vertexShader));
        if (m_fragmentShader != -1) Gl().DeleteShader(static_cast<GLuint>(m_fragmentShader));
    }
    m_program = m_vertexShader = m_fragmentShader = -1;
    m_attachedVertexShader = m_attachedFragmentShader = -1;
    m_variables.clear();
    m_bound = 0;
}

// firstBind 1 sends everything the program has; 0 sends only the matrices that differ from the
// last ones sent, and the colour. This program must be the one in use, because glUniform calls
// write to the program in use.
void ShaderProgram::UploadUniforms(int firstBind) {
    const ShaderManager& sm = ShaderManager::GetInstance();
    if (firstBind == 1 && m_locations[kDiffuseTexture] != -1) Gl().Uniform1i(m_locations[kDiffuseTexture], 0);
    if (m_locations[kDisplayColour] != -1) {
        Colour c;
        RenderDevice::GetInstance().GetDisplayColour(&c);
        Gl().Uniform4f(m_locations[kDisplayColour], float(c.r), float(c.g), float(c.b), float(c.a));
        g_sent.displayColour = c;
    }
    auto send = [&](int32_t location, const float* current, float* sent, bool withRotation) {
        if (location == -1) return;
        if (firstBind != 1 && ShaderManager::MatricesEqual(current, sent)) return;
        Gl().UniformMatrix4fv(location, 1, GL_FALSE, current);
        // The 3x3 rotation is derived from the world matrix, so it travels with it and needs no
        // comparison of its own.
        if (withRotation && m_locations[kWorldMatrixRot] != -1) {
            Gl().UniformMatrix3fv(m_locations[kWorldMatrixRot], 1, GL_FALSE, sm.m_worldRotation);
        }
        std::memcpy(sent, current, 16 * sizeof(float));
    };
    send(m_locations[kWorldMatrix], sm.m_world, g_sent.world, true);
    send(m_locations[kViewMatrix], sm.m_view, g_sent.view, false);
    send(m_locations[kTextureMatrix], sm.m_texture, g_sent.texture, false);
    send(m_locations[kProjectionMatrix], sm.m_projection, g_sent.projection, false);
}

ShaderManager& ShaderManager::GetInstance() {
    static ShaderManager manager;
    return manager;
}

ShaderManager::ShaderManager() {
    Matrix4::Identity(m_world);
    Matrix4::Identity(m_view);
    Matrix4::Identity(m_texture);
    Matrix4::Identity(m_projection);
    SetWorldMatrix(m_world);
}

ShaderManager::~ShaderManager() {
    ReleaseAllPrograms();
}

ShaderProgram* ShaderManager::FindProgram(int32_t id) const {
    auto it = m_programs.find(id);
    return it == m_programs.end() ? nullptr : it->second.get();
}

// Looks for the same name and defines first and on a match ignores the requested id, so the
// program returned may carry a different one. A failed build leaves nothing in the map, so the
// next request tries the files again.
ShaderProgram* ShaderManager::GetProgram(const char* name, int32_t id, const ShaderDefines* defines) {
    if (name == nullptr) return nullptr;
    for (auto& [key, program] : m_programs) {
        if (std::strcmp(program->m_name.CStr(), name) == 0 && DefinesEqual(program->m_defines, defines)) {
            return program.get();
        }
    }
    // The counter starts at 4 and is raised before use, so the first id handed out is 5 and 4
    // stays free as the request value.
    if (id == 4) id = ++m_nextId;
    auto program = std::make_unique<ShaderProgram>(id, name, defines);
    if (!LoadProgram(*program)) {
        program->Release();
        return nullptr;
    }
    auto it = m_programs.find(id);
    if (it != m_programs.end()) {
        // The id belongs to another program: the new one would have no owner.
        WarningPrint("shader program id %d is taken; \"%s\" dropped\n", id, name);
        program->Release();
        return it->second.get();
    }
    ShaderProgram* result = program.get();
    m_programs.emplace(id, std::move(program));
    return result;
}

// Takes the first candidate whose two files exist and both compile. For the name quad without a
// variant folder the order is shaders/gles2/quad, shaders/gles2/common/quad, quad. A missing file
// or a compile error moves on to the next candidate, but a link error ends the search.
bool ShaderManager::LoadProgram(ShaderProgram& program) {
    ScopedLoadCost cost(LoadCost::kGLPrograms);
    const AsciiString& name = program.m_name;
    AsciiString candidates[4];
    candidates[0] = AsciiString("shaders/gles2/").Append(m_variantFolder).Append("/").Append(name);
    candidates[1] = AsciiString("shaders/gles2/").Append(name);
    candidates[2] = AsciiString("shaders/gles2/common/").Append(name);
    candidates[3] = name;
    FileSystem& fs = FileSystem::GetInstance();
    for (const AsciiString& base : candidates) {
        // Without a variant folder the first candidate only repeats the second.
        if (&base == &candidates[0] && m_variantFolder.IsEmpty()) continue;
        AsciiString vsPath = AsciiString(base).Append(".vs");
        AsciiString fsPath = AsciiString(base).Append(".fs");
        if (!fs.Exists(vsPath.CStr(), 0) || !fs.Exists(fsPath.CStr(), 0)) continue;
        // Declared inside the loop so that declarations from a failed candidate do not mix with
        // those of the next. Both shaders add to this list, so a uniform declared in both appears
        // twice.
        std::vector<ShaderVariable> variables;
        int32_t vs = -1, frag = -1;
        if (!CompileShader(vsPath, GL_VERTEX_SHADER, variables, program.m_defines, &vs)) continue;
        if (!CompileShader(fsPath, GL_FRAGMENT_SHADER, variables, program.m_defines, &frag)) {
            Gl().DeleteShader(static_cast<GLuint>(vs));
            continue;
        }
        const GLuint p = Gl().CreateProgram();
        Gl().AttachShader(p, static_cast<GLuint>(vs));
        Gl().AttachShader(p, static_cast<GLuint>(frag));
        Gl().LinkProgram(p);
        GLint linked = GL_FALSE;
        Gl().GetProgramiv(p, GL_LINK_STATUS, &linked);
        DropInfoLog(true, p);
        if (linked != GL_TRUE) {
            // The record owns the names from here, so releasing it frees them.
            program.m_vertexShader = vs;
            program.m_fragmentShader = frag;
            program.m_program = static_cast<int32_t>(p);
            return false;
        }
        program.m_vertexShader = program.m_attachedVertexShader = vs;
        program.m_fragmentShader = program.m_attachedFragmentShader = frag;
        program.m_program = static_cast<int32_t>(p);
        program.m_bound = 0;
        program.m_variables = std::move(variables);
        int32_t* loc = program.m_locations;
        // Locations can be asked for only after linking. A name the program lacks, or that the
        // linker removed as not used, gives -1, and Bind and UploadUniforms skip it.
        loc[ShaderProgram::kViewMatrix] = Gl().GetUniformLocation(p, "viewmatrix");
        loc[ShaderProgram::kProjectionMatrix] = Gl().GetUniformLocation(p, "projectionmatrix");
        loc[ShaderProgram::kTextureMatrix] = Gl().GetUniformLocation(p, "texturematrix");
        loc[ShaderProgram::kWorldMatrix] = Gl().GetUniformLocation(p, "worldmatrix");
        loc[ShaderProgram::kWorldMatrixRot] = Gl().GetUniformLocation(p, "worldmatrixrot");
        loc[ShaderProgram::kPosition] = Gl().GetAttribLocation(p, "IN_position");
        loc[ShaderProgram::kNormal] = Gl().GetAttribLocation(p, "IN_normal");
        loc[ShaderProgram::kTangent] = Gl().GetAttribLocation(p, "IN_tangent");
        loc[ShaderProgram::kBitangent] = Gl().GetAttribLocation(p, "IN_bitangent");
        loc[ShaderProgram::kVertexColour] = Gl().GetAttribLocation(p, "IN_vertexcolour");
        loc[ShaderProgram::kUV] = Gl().GetAttribLocation(p, "IN_uv");
        loc[ShaderProgram::kDisplayColour] = Gl().GetUniformLocation(p, "displaycolour");
        loc[ShaderProgram::kDiffuseTexture] = Gl().GetUniformLocation(p, "diffusetexture");
        loc[ShaderProgram::kBoneWeights] = Gl().GetAttribLocation(p, "IN_boneWeights");
        loc[ShaderProgram::kBoneIndexs] = Gl().GetAttribLocation(p, "IN_boneIndexs");
        for (ShaderVariable& v : program.m_variables) {
            v.location = v.attribute ? Gl().GetAttribLocation(p, v.name.CStr())
                                     : Gl().GetUniformLocation(p, v.name.CStr());
        }
        return true;
    }
    return false;
}

// Returns false without touching the variables or the output when the file cannot be read or the
// text does not compile, so the caller has nothing to delete.
bool ShaderManager::CompileShader(const AsciiString& path, uint32_t type,
                                  std::vector<ShaderVariable>& variables, const ShaderDefines& defines,
                                  int32_t* shaderOut) {
    File file(path.CStr());
    if (!file.ReadAll()) return false;
    // Any number of defines of any length fit: the text grows as needed.
    std::string source;
    // The defines have to precede the file's text to take effect in it: an entry LIT 1 becomes the
    // line #define LIT 1.
    for (const AsciiString& d : defines) {
        source += "#define ";
        source += d.CStr();
        source += '\n';
    }
    source.append(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    for (char& c : source) {
        if (c == '\r') c = ' ';
    }
    const GLuint shader = Gl().CreateShader(type);
    const GLchar* text = source.c_str();
    Gl().ShaderSource(shader, 1, &text, nullptr);
    Gl().CompileShader(shader);
    GLint compiled = GL_FALSE;
    Gl().GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        WarningPrint("shader %s does not compile\n", path.CStr());
        DropInfoLog(false, shader);
        Gl().DeleteShader(shader);
        return false;
    }
    ScanShaderDeclarations(source.data(), source.size(), variables);
    *shaderOut = static_cast<int32_t>(shader);
    return true;
}

// Choosing the program that is already current sends only the colour and changed matrices. Any
// other id unbinds the old program first; if the new id is unknown, no program is current
// afterwards.
void ShaderManager::UseProgram(int32_t id) {
    if (m_current != nullptr && id == m_currentId) {
        m_current->UploadUniforms(0);
        return;
    }
    if (m_current != nullptr) {
        m_current->Unbind();
        m_current = nullptr;
        m_currentId = -1;
    }
    ShaderProgram* program = FindProgram(id);
    if (program == nullptr) return;
    m_current = program;
    m_currentId = id;
    program->Bind();
    program->UploadUniforms(1);
}

void ShaderManager::ReleaseCurrentProgram() {
    if (m_current == nullptr) return;
    m_current->Unbind();
    m_current = nullptr;
    m_currentId = -1;
}

// Normalises the three axes of the upper 3x3 part into m_worldRotation, which takes the scale out:
// an x axis of (2, 0, 0) becomes (1, 0, 0). Nothing is sent to GL here.
void ShaderManager::SetWorldMatrix(const float* m) {
    std::memcpy(m_world, m, sizeof(m_world));
    NormaliseTriplet(m + 0, m_worldRotation + 0);
    NormaliseTriplet(m + 4, m_worldRotation + 3);
    NormaliseTriplet(m + 8, m_worldRotation + 6);
}

void ShaderManager::SetViewMatrix(const float* m) {
    std::memcpy(m_view, m, sizeof(m_view));
}

void ShaderManager::SetTextureMatrix(const float* m) {
    std::memcpy(m_texture, m, sizeof(m_texture));
}

void ShaderManager::SetProjectionMatrix(const float* m) {
    std::memcpy(m_projection, m, sizeof(m_projection));
}

bool ShaderManager::MatricesEqual(const float* a, const float* b) {
    return Matrix4::Equal(a, b);
}

// m_current points into the map, so it is cleared before the programs go. Pointers that GetProgram
// handed out earlier are invalid after this.
void ShaderManager::ReleaseAllPrograms() {
    m_current = nullptr;
    m_currentId = -1;
    for (auto& [id, program] : m_programs) program->Release();
    m_programs.clear();
}

// Forgets the current program without any GL call, so the next UseProgram binds again and sends
// all uniforms, even for the same id.
void ShaderManager::ResetCurrentProgram() {
    m_currentId = -1;
    m_current = nullptr;
}

void ShaderManager::Reset() {
    ReleaseAllPrograms();
    m_nextId = 4;
    g_sent = SentUniforms();
}

}  // namespace Gantry
