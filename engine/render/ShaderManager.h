// Owns every GL program of the renderer. A program is a name plus an ordered
// define list; its sources are "<name>.vs" and "<name>.fs" under
// "shaders/gles2/". The manager also keeps the current matrices and sends
// them, with the display colour, to whichever program is current.
#pragma once

#include "engine/core/text/AsciiString.h"
#include "engine/render/GLResource.h"

#include <map>
#include <memory>
#include <vector>

namespace Gantry {

using ShaderDefines = std::vector<AsciiString>;

struct ShaderVariable {
    AsciiString type;
    AsciiString name;
    int32_t location = -1;
    uint8_t attribute = 0;
};

class ShaderProgram {
public:
    // The fifteen fixed locations, in this order.
    enum Location {
        kPosition,
        kNormal,
        kTangent,
        kBitangent,
        kVertexColour,
        kUV,
        kDisplayColour,
        kDiffuseTexture,
        kViewMatrix,
        kProjectionMatrix,
        kTextureMatrix,
        kWorldMatrix,
        kWorldMatrixRot,
        kBoneWeights,
        kBoneIndexs,
        kLocationCount
    };

    ShaderProgram(int32_t id, const char* name, const ShaderDefines* defines);
    ~ShaderProgram();

    int32_t GetId() const { return m_id; }
    const AsciiString& GetName() const { return m_name; }
    int32_t GetLocation(Location which) const { return m_locations[which]; }
    const std::vector<ShaderVariable>& GetVariables() const { return m_variables; }
    const ShaderDefines& GetDefines() const { return m_defines; }
    uint32_t GetGLProgram() const { return static_cast<uint32_t>(m_program); }
    bool IsBound() const { return m_bound != 0; }

    int32_t GetUniformLocation(const char* name) const;
    void UploadUniforms(int firstBind);
    void Bind();
    void Unbind();
    // Deletes the GL objects and forgets the variables.
    void Release();

private:
    friend class ShaderManager;

    int32_t m_id;
    AsciiString m_name;
    int32_t m_vertexShader = -1;
    int32_t m_fragmentShader = -1;
    int32_t m_attachedVertexShader = -1;
    int32_t m_attachedFragmentShader = -1;
    int32_t m_program = -1;
    uint8_t m_bound = 0;
    std::vector<ShaderVariable> m_variables;
    int32_t m_locations[kLocationCount];
    ShaderDefines m_defines;
};

class ShaderManager : public GLResource {
public:
    static ShaderManager& GetInstance();

    // The program for (name, defines), built on first request. Ids 0 to 3 are
    // the engine's fixed programs; 4 asks for a new id. Null when it cannot
    // be built.
    ShaderProgram* GetProgram(const char* name, int32_t id, const ShaderDefines* defines);
    void UseProgram(int32_t id);
    void ReleaseCurrentProgram();
    ShaderProgram* GetCurrentProgram() const { return m_current; }
    int32_t GetCurrentId() const { return m_currentId; }
    ShaderProgram* FindProgram(int32_t id) const;
    size_t GetProgramCount() const { return m_programs.size(); }

    void SetWorldMatrix(const float* m);
    void SetViewMatrix(const float* m);
    void SetTextureMatrix(const float* m);
    void SetProjectionMatrix(const float* m);
    const float* GetWorldMatrix() const { return m_world; }
    const float* GetViewMatrix() const { return m_view; }
    const float* GetTextureMatrix() const { return m_texture; }
    const float* GetProjectionMatrix() const { return m_projection; }
    const float* GetWorldRotation() const { return m_worldRotation; }

    static bool MatricesEqual(const float* a, const float* b);

    void ReleaseAllPrograms();
    void ResetCurrentProgram();
    void Release() override { ReleaseAllPrograms(); }
    void Restore() override { ResetCurrentProgram(); }

    // Drops all programs and forgets what was last sent (a fresh GL context).
    void Reset();

private:
    ShaderManager();
    ~ShaderManager() override;
    friend class ShaderProgram;

    bool LoadProgram(ShaderProgram& program);
    bool CompileShader(const AsciiString& path, uint32_t type, std::vector<ShaderVariable>& variables,
                       const ShaderDefines& defines, int32_t* shader);

    std::map<int32_t, std::unique_ptr<ShaderProgram>> m_programs;
    int32_t m_nextId = 4;
    int32_t m_currentId = -1;
    ShaderProgram* m_current = nullptr;
    float m_world[16];
    float m_worldRotation[9];
    float m_view[16];
    float m_texture[16];
    float m_projection[16];
    AsciiString m_variantFolder;
};

// Appends the declarations ("uniform"/"attribute" lines) found in the
// source's complete lines.
void ScanShaderDeclarations(const char* source, size_t length, std::vector<ShaderVariable>& out);

}  // namespace Gantry
