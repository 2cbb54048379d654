// The element tree of a parsed SVG image: shapes, groups and the document,
// each with its own style whose unset properties are inherited while drawing.
#pragma once

#include "engine/core/text/AsciiString.h"
#include "engine/render/vector/VectorStyle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

namespace Gantry {

class SvgDocument;
class VectorCanvas;

struct SvgStyle {
    float strokeWidth = 0.0f;
    bool strokeWidthSet = false;
    VectorPaint stroke;
    bool strokeSet = false;
    VectorPaint fill;
    bool fillSet = false;
    float fillOpacity = 1.0f;
    bool fillOpacitySet = false;
    int32_t fillRule = kFillNonZero;
    bool fillRuleSet = false;
    VectorMatrix transform;
    bool transformSet = false;

    // The parent's effective style with this one's set properties applied.
    VectorStyle Cascade(const VectorStyle& parent) const;
};

enum SvgElementKind : int {
    kSvgDocument = 0,
    kSvgGroup = 1,
    kSvgEllipse = 2,
    kSvgLine = 3,
    kSvgPath = 4,
    kSvgPolygon = 5,
    kSvgPolyline = 6,
    kSvgRect = 7,
};

class SvgElement {
public:
    explicit SvgElement(SvgDocument* document) : m_document(document) {}
    virtual ~SvgElement() = default;
    SvgElement(const SvgElement&) = delete;
    SvgElement& operator=(const SvgElement&) = delete;

    virtual VectorBox GetBounds() const = 0;
    // The box after the element's own transform, when it has one.
    virtual VectorBox GetTransformedBounds() const;
    virtual SvgStyle& GetStyle() { return m_style; }
    virtual SvgDocument* GetDocument() const { return m_document; }
    virtual bool IsKindOf(int kind) const = 0;
    virtual void Draw(const VectorStyle& parent, VectorCanvas& canvas) const = 0;
    virtual const SvgStyle& Style() const { return m_style; }

protected:
    SvgDocument* m_document;
    SvgStyle m_style;
};

// A child of a group. Direct references hold their element; indirect ones
// (the id table's entries, and what "use" refers to) reach it through the
// table entry, which may receive its element later in the file or never.
struct SvgElementRef {
    bool indirect = false;
    SvgElement* element = nullptr;
    const SvgElementRef* link = nullptr;

    SvgElement* Follow() const { return indirect ? (link != nullptr ? link->element : nullptr) : element; }
};

class SvgGroup : public SvgElement {
public:
    using SvgElement::SvgElement;

    VectorBox GetBounds() const override;
    bool IsKindOf(int kind) const override { return kind == kSvgGroup; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;

    std::vector<SvgElementRef>& Children() { return m_children; }
    const std::vector<SvgElementRef>& Children() const { return m_children; }

protected:
    void DrawChildren(const VectorStyle& style, VectorCanvas& canvas) const;

    std::vector<SvgElementRef> m_children;
    // Set while this group is drawn or measured: a "use" that leads back
    // into one of its own ancestors is then skipped instead of recursing.
    mutable bool m_visiting = false;
};

class SvgLine : public SvgElement {
public:
    SvgLine(SvgDocument* document, float x1, float y1, float x2, float y2)
        : SvgElement(document), m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}
    VectorBox GetBounds() const override;
    bool IsKindOf(int kind) const override { return kind == kSvgLine; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;

private:
    float m_x1, m_y1, m_x2, m_y2;
};

class SvgRect : public SvgElement {
public:
    SvgRect(SvgDocument* document, float x0, float y0, float x1, float y1, float rx, float ry)
        : SvgElement(document), m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1), m_rx(rx), m_ry(ry) {}
    VectorBox GetBounds() const override { return {m_x0, m_y0, m_x1, m_y1}; }
    bool IsKindOf(int kind) const override { return kind == kSvgRect; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;

private:
    float m_x0, m_y0, m_x1, m_y1, m_rx, m_ry;
};

class SvgEllipse : public SvgElement {
public:
    SvgEllipse(SvgDocument* document, float cx, float cy, float rx, float ry)
        : SvgElement(document), m_cx(cx), m_cy(cy), m_rx(rx), m_ry(ry) {}
    VectorBox GetBounds() const override { return {m_cx - m_rx, m_cy - m_ry, m_cx + m_rx, m_cy + m_ry}; }
    bool IsKindOf(int kind) const override { return kind == kSvgEllipse; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;

private:
    float m_cx, m_cy, m_rx, m_ry;
};

// Records path commands for replay and keeps their bounds up to date.
class SvgPathRecorder : public VectorPathSink {
public:
    enum Command : uint8_t { kMove = 0, kLine = 1, kQuad = 2, kCubic = 3, kArc = 4, kClose = 5, kEnd = 6 };

    void MoveTo(VectorPoint p) override;
    void LineTo(VectorPoint p) override;
    void QuadTo(VectorPoint control, VectorPoint end) override;
    void CubicTo(VectorPoint control1, VectorPoint control2, VectorPoint end) override;
    void ArcTo(VectorPoint radii, float angle, bool largeArc, bool sweep, VectorPoint end) override;
    void ClosePath() override { m_commands.push_back(kClose); }
    void EndPath() override { m_commands.push_back(kEnd); }

    void Replay(VectorPathSink& sink) const;
    const VectorBox& Bounds() const { return m_bounds; }
    const std::vector<uint8_t>& Commands() const { return m_commands; }
    const std::vector<float>& Coordinates() const { return m_coordinates; }

private:
    VectorPoint Last() const;
    void AddBox(VectorBox box);

    std::vector<uint8_t> m_commands;
    std::vector<float> m_coordinates;
    VectorBox m_bounds;
};

class SvgPath : public SvgElement {
public:
    using SvgElement::SvgElement;
    VectorBox GetBounds() const override { return m_recorder.Bounds(); }
    bool IsKindOf(int kind) const override { return kind == kSvgPath; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;
    SvgPathRecorder& Recorder() { return m_recorder; }
    const SvgPathRecorder& Recorder() const { return m_recorder; }

private:
    SvgPathRecorder m_recorder;
};

class SvgPolyline : public SvgElement {
public:
    using SvgElement::SvgElement;
    VectorBox GetBounds() const override { return m_bounds; }
    bool IsKindOf(int kind) const override { return kind == kSvgPolyline; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;

    std::vector<VectorPoint>& Points() { return m_points; }
    const std::vector<VectorPoint>& Points() const { return m_points; }
    void ComputeBounds();

protected:
    void DrawPoints(const VectorStyle& parent, VectorCanvas& canvas, bool close) const;

    VectorBox m_bounds;
    std::vector<VectorPoint> m_points;
};

class SvgPolygon : public SvgPolyline {
public:
    using SvgPolyline::SvgPolyline;
    bool IsKindOf(int kind) const override { return kind == kSvgPolygon || kind == kSvgPolyline; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;
};

struct SvgGradient;

class SvgDocument : public SvgGroup {
public:
    SvgDocument();
    ~SvgDocument() override;

    // A new document from an "svg" root element, or null for any other root.
    static SvgDocument* Parse(const pugi::xml_node& root);
    // Parses XML text and then the document; null when either fails.
    static SvgDocument* ParseText(const char* text, size_t length);

    // Text to matrix; true when the whole text is a valid list. The matrix
    // holds what was composed up to the end or the first error.
    static bool ParseTransformList(const char* text, VectorMatrix* matrix);
    static bool ParsePaint(const char* text, VectorPaint* paint);
    // Colour bytes blue, green, red, alpha; unchanged when the text is not a colour.
    static bool ParseColour(const char* text, uint8_t colour[4]);
    // Reads "linearGradient" and "radialGradient"; false for other names.
    static bool ParseGradient(const pugi::xml_node& element, SvgDocument* document);

    VectorBox GetBounds() const override;
    bool IsKindOf(int kind) const override { return kind == kSvgDocument || kind == kSvgGroup; }
    void Draw(const VectorStyle& parent, VectorCanvas& canvas) const override;

    // Creates an element owned by this document.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        auto element = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    }
    SvgGradient* CreateGradient();

    // The id table's entry for an id, created empty when absent.
    const SvgElementRef* ElementEntry(const AsciiString& id);
    // Gives an id its element unless an earlier element has it.
    void RegisterElement(const AsciiString& id, SvgElement* element);
    SvgElement* FindElement(const AsciiString& id) const;
    void RegisterGradient(const AsciiString& id, SvgGradient* gradient);
    SvgGradient* FindGradient(const AsciiString& id) const;
    // Points the paint at its gradient and completes the gradient's
    // inherited values. Paints of other kinds are left alone.
    void ResolvePaint(VectorPaint& paint);

    void SetViewBox(const float viewBox[4]);
    const float* ViewBox() const { return m_viewBox; }

    // Limits of one walk over the tree (drawing or bounds): "use" lets a
    // small file name the same content exponentially often or chain
    // references deeper than the stack allows.
    static constexpr int kMaxWalkDepth = 256;
    // Both count only groups reached through a "use".
    static constexpr size_t kMaxWalkVisits = size_t(1) << 14;  // groups and children
    // False when the group must not be entered; pair a true answer with LeaveGroup.
    bool EnterGroup(size_t childCount) const;
    void LeaveGroup() const { --m_walkDepth; }
    // Around the walk of a child: a "use" reference's target is walked inside it.
    void EnterReference(const SvgElementRef& ref) const { m_useDepth += ref.indirect ? 1 : 0; }
    void LeaveReference(const SvgElementRef& ref) const { m_useDepth -= ref.indirect ? 1 : 0; }

private:
    std::map<AsciiString, SvgGradient*, AsciiStringLess> m_gradients;
    std::map<AsciiString, std::unique_ptr<SvgElementRef>, AsciiStringLess> m_elementTable;
    std::vector<std::unique_ptr<SvgElement>> m_elements;
    std::vector<std::unique_ptr<SvgGradient>> m_gradientRecords;
    float m_viewBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mutable int m_walkDepth = 0;
    mutable size_t m_walkVisits = 0;
    mutable int m_useDepth = 0;
};

}  // namespace Gantry
