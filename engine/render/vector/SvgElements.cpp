/*
 * Measures and draws the element tree of an SVG image, and records path commands for later replay.
 * Drawing starts at the document and goes down through the groups: each element cascades its own
 * style onto the parent's and sends its outline to the canvas. Measuring takes the same route,
 * with boxes passed back up, each through its element's own transform. Both walks share the
 * document's mutable counters and the groups' visiting flags, which bound repeated or circular
 * "use" references. The id table lets a reference be made before its target is registered.
 */
#include "engine/render/vector/SvgElements.h"

#include "engine/render/vector/SvgGradient.h"
#include "engine/render/vector/VectorCanvas.h"

#include <algorithm>
#include <cmath>

namespace Gantry {

// The result applies b first and this matrix second, so the order matters. If this one scales by 2
// and moves x by 10, and b moves x by 5, then tx is 2 * 5 + 10 = 20; x = 1 maps to 22, the same as
// going through b (6) and then this one.
VectorMatrix VectorMatrix::Then(const VectorMatrix& b) const {
    VectorMatrix r;
    r.sx = sx * b.sx + shx * b.shy;
    r.shy = shy * b.sx + sy * b.shy;
    r.shx = sx * b.shx + shx * b.sy;
    r.sy = shy * b.shx + sy * b.sy;
    r.tx = sx * b.tx + shx * b.ty + tx;
    r.ty = shy * b.tx + sy * b.ty + ty;
    return r;
}

VectorPoint VectorMatrix::Apply(VectorPoint p) const {
    return {sx * p.x + shx * p.y + tx, shy * p.x + sy * p.y + ty};
}

// The transform is the only property that combines with the parent's; the others replace the
// inherited value. A fill opacity of 0.5 under a parent's 0.5 therefore stays 0.5 and is not
// multiplied.
VectorStyle SvgStyle::Cascade(const VectorStyle& parent) const {
    VectorStyle s = parent;
    if (transformSet) s.transform = parent.transform.Then(transform);
    if (strokeWidthSet) s.strokeWidth = strokeWidth;
    if (strokeSet) s.stroke = stroke;
    if (fillOpacitySet) s.fillOpacity = fillOpacity;
    if (fillSet) s.fill = fill;
    if (fillRuleSet) s.fillRule = fillRule;
    return s;
}

// The result is in the parent's coordinates, which is what a group needs to join the boxes of its
// children. Transforms further up are not included.
VectorBox SvgElement::GetTransformedBounds() const {
    const VectorBox b = GetBounds();
    const SvgStyle& style = Style();
    if (!style.transformSet) return b;
    const VectorMatrix& m = style.transform;
    // Over a box x and y vary independently, so the extremes of each term can be added without
    // visiting the four corners. A quarter turn (sx 0, shx -1, shy 1, sy 0) of the box 0,0 to 10,4
    // gives x from -4 to 0 and y from 0 to 10.
    auto axis = [&](float translation, float onX, float onY, float* low, float* high) {
        const float ax = onX * b.x0, bx = onX * b.x1;
        const float ay = onY * b.y0, by = onY * b.y1;
        *low = translation + std::min(ax, bx) + std::min(ay, by);
        *high = translation + std::max(ax, bx) + std::max(ay, by);
    };
    VectorBox r;
    axis(m.tx, m.sx, m.shx, &r.x0, &r.x1);
    axis(m.ty, m.shy, m.sy, &r.y0, &r.y1);
    return r;
}

// --- groups ---------------------------------------------------------------

VectorBox SvgGroup::GetBounds() const {
    VectorBox result;
    // The visiting test comes first: a group already being walked is turned away before EnterGroup
    // counts it, so this return never owes a LeaveGroup.
    if (m_visiting || !m_document->EnterGroup(m_children.size())) return result;
    m_visiting = true;
    bool first = true;
    for (const SvgElementRef& ref : m_children) {
        const SvgElement* child = ref.Follow();
        // A "use" whose id has not received an element leads here and contributes nothing.
        if (child == nullptr) continue;
        m_document->EnterReference(ref);
        const VectorBox b = child->GetTransformedBounds();
        m_document->LeaveReference(ref);
        // A zero box means nothing to measure; joining it would pull the result towards the
        // origin.
        if (b.IsZero()) continue;
        // The first real box is taken as it is, since a union with the default box would add the
        // origin.
        if (first) {
            result = b;
            first = false;
        } else {
            result.x0 = std::min(result.x0, b.x0);
            result.y0 = std::min(result.y0, b.y0);
            result.x1 = std::max(result.x1, b.x1);
            result.y1 = std::max(result.y1, b.y1);
        }
    }
    m_visiting = false;
    m_document->LeaveGroup();
    return result;
}

// Takes the style already cascaded, so that SvgGroup and SvgDocument can share the loop. Later
// children are drawn after earlier ones, and the enter and leave calls must stay paired, because
// the counters outlive this call.
void SvgGroup::DrawChildren(const VectorStyle& style, VectorCanvas& canvas) const {
    if (m_visiting || !m_document->EnterGroup(m_children.size())) return;
    m_visiting = true;
    for (const SvgElementRef& ref : m_children) {
        const SvgElement* child = ref.Follow();
        if (child == nullptr) continue;
        m_document->EnterReference(ref);
        child->Draw(style, canvas);
        m_document->LeaveReference(ref);
    }
    m_visiting = false;
    m_document->LeaveGroup();
}

void SvgGroup::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    DrawChildren(m_style.Cascade(parent), canvas);
}

// --- shapes ---------------------------------------------------------------

VectorBox SvgLine::GetBounds() const {
    return {std::min(m_x1, m_x2), std::min(m_y1, m_y2), std::max(m_x1, m_x2), std::max(m_y1, m_y2)};
}

void SvgLine::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    // The style is set before the path is sent. The box passed along is in the line's own
    // coordinates and leaves out the stroke width.
    canvas.SetStyle(m_style.Cascade(parent), GetBounds());
    canvas.MoveTo({m_x1, m_y1});
    canvas.LineTo({m_x2, m_y2});
    canvas.EndPath();
    canvas.DrawPath();
}

void SvgRect::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    canvas.SetStyle(m_style.Cascade(parent), GetBounds());
    // Corners are rounded only when both radii are non-zero; a single zero gives a plain
    // rectangle.
    if (m_rx == 0.0f || m_ry == 0.0f) {
        canvas.MoveTo({m_x0, m_y0});
        canvas.LineTo({m_x1, m_y0});
        canvas.LineTo({m_x1, m_y1});
        canvas.LineTo({m_x0, m_y1});
    } else {
        // Each radius is limited to half its side, so that opposite corners cannot overlap: a
        // rectangle 10 wide with rx 8 is drawn with 5, and its top and bottom edges shrink to
        // nothing.
        const float r = std::min(m_rx, (m_x1 - m_x0) / 2);
        const float s = std::min(m_ry, (m_y1 - m_y0) / 2);
        const VectorPoint radii{r, s};
        // Starts below the top left corner and goes round by the top, right and bottom edges. Each
        // arc ends where the next edge begins, and ClosePath supplies the left edge.
        canvas.MoveTo({m_x0, m_y0 + s});
        canvas.ArcTo(radii, 0.0f, false, true, {m_x0 + r, m_y0});
        canvas.LineTo({m_x1 - r, m_y0});
        canvas.ArcTo(radii, 0.0f, false, true, {m_x1, m_y0 + s});
        canvas.LineTo({m_x1, m_y1 - s});
        canvas.ArcTo(radii, 0.0f, false, true, {m_x1 - r, m_y1});
        canvas.LineTo({m_x0 + r, m_y1});
        canvas.ArcTo(radii, 0.0f, false, true, {m_x0, m_y1 - s});
    }
    canvas.ClosePath();
    canvas.DrawPath();
}

void SvgEllipse::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    canvas.DrawEllipse(m_style.Cascade(parent), {m_cx, m_cy}, m_rx, m_ry);
}

void SvgPath::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    canvas.SetStyle(m_style.Cascade(parent), GetBounds());
    m_recorder.Replay(canvas);
    // Sent even when the recording holds its own end command.
    canvas.EndPath();
    canvas.DrawPath();
}

// GetBounds returns the stored box, so this has to run again after the points change. The box is
// seeded from the first point to keep the origin out of it; without points it is the default box.
void SvgPolyline::ComputeBounds() {
    m_bounds = VectorBox();
    if (m_points.empty()) return;
    m_bounds = {m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const VectorPoint& p : m_points) {
        m_bounds.x0 = std::min(m_bounds.x0, p.x);
        m_bounds.y0 = std::min(m_bounds.y0, p.y);
        m_bounds.x1 = std::max(m_bounds.x1, p.x);
        m_bounds.y1 = std::max(m_bounds.y1, p.y);
    }
}

void SvgPolyline::DrawPoints(const VectorStyle& parent, VectorCanvas& canvas, bool close) const {
    if (m_points.empty()) return;
    canvas.SetStyle(m_style.Cascade(parent), GetBounds());
    canvas.MoveTo(m_points[0]);
    for (size_t i = 1; i < m_points.size(); ++i) canvas.LineTo(m_points[i]);
    if (close)
        canvas.ClosePath();
    else
        canvas.EndPath();
    canvas.DrawPath();
}

void SvgPolyline::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    DrawPoints(parent, canvas, false);
}
void SvgPolygon::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    DrawPoints(parent, canvas, true);
}

// --- path recorder --------------------------------------------------------

namespace {

VectorBox BoxOf(VectorPoint a, VectorPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void Extend(VectorBox& box, float x, float y) {
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
}

double Cubic(double p0, double p1, double p2, double p3, double t) {
    const double u = 1.0 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Values of a cubic's coordinate where its derivative vanishes inside (0, 1).
int CubicExtremes(double p0, double p1, double p2, double p3, double out[2]) {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int count = 0;
    // A derivative that is not quadratic (a is 0) adds no extreme.
    const double disc = b * b - 4 * a * c;
    if (a != 0.0 && disc >= 0.0) {
        const double s = std::sqrt(disc);
        roots[count++] = (-b + s) / (2 * a);
        roots[count++] = (-b - s) / (2 * a);
    }
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (roots[i] > 0.0 && roots[i] < 1.0) out[n++] = Cubic(p0, p1, p2, p3, roots[i]);
    return n;
}

// Signed angle from u to v, between -π and π, from their cross and dot products; the vectors need
// not have unit length. From (1, 0) to (0, 1) it is π/2.
double VectorAngle(double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Is angle `a` on the arc that starts at `start` and turns by `sweep`?
bool OnArc(double a, double start, double sweep) {
    const double twoPi = 2.0 * M_PI;
    // Moves the distance from the start into one turn in the sweep's direction before comparing.
    // With start 3 and a = -3, d is -6, which becomes about 0.28, so a sweep of 1 covers it.
    double d = std::fmod(a - start, twoPi);
    if (sweep >= 0.0) {
        if (d < 0) d += twoPi;
        return d <= sweep;
    }
    if (d > 0) d -= twoPi;
    return d >= sweep;
}

// Finds the ellipse's centre from the two end points, then adds those axis extremes that the arc
// really passes. The angle is in radians. From (0,0) to (10,0) with radii 5, no rotation and sweep
// set, the centre is (5,0), the top of the circle is on the arc, and the box becomes 0,-5 to 10,0.
VectorBox ArcBox(VectorPoint p1, VectorPoint radii, float angle, bool largeArc, bool sweep, VectorPoint p2) {
    VectorBox box = BoxOf(p1, p2);
    double rx = std::fabs(radii.x);
    double ry = std::fabs(radii.y);
    // Without a radius or a distance between the ends there is no ellipse to solve for, and the
    // divisions below would fail; the box of the end points is the answer.
    if (rx == 0.0 || ry == 0.0 || (p1.x == p2.x && p1.y == p2.y)) return box;
    const double cosPhi = std::cos(angle), sinPhi = std::sin(angle);
    // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin; the
    // two ends are then (x1p, y1p) and its negative.
    const double hx = (double(p1.x) - p2.x) / 2, hy = (double(p1.y) - p2.y) / 2;
    const double x1p = cosPhi * hx + sinPhi * hy;
    const double y1p = -sinPhi * hx + cosPhi * hy;
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Radii too small to reach both ends grow by the same factor until they just do. A chord of 10
    // with radii 2 gives lambda 6.25, a factor of 2.5 and radii of 5.
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After such growth num should be zero, but rounding can make it slightly negative, hence the
    // max before the root.
    double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses pass through both ends; the sign chooses the centre that suits the two flags.
    if (largeArc == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (double(p1.x) + p2.x) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (double(p1.y) + p2.y) / 2;
    const double start = VectorAngle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double turn = VectorAngle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // The angle function gives the shorter turn, so a full turn is added or removed where its sign
    // disagrees with the sweep flag.
    if (!sweep && turn > 0) turn -= 2 * M_PI;
    if (sweep && turn < 0) turn += 2 * M_PI;

    // Extremes of x(θ) = cx + rx·cosφ·cosθ − ry·sinφ·sinθ and of y(θ) likewise.
    const double ax = std::atan2(-ry * sinPhi, rx * cosPhi);
    const double ay = std::atan2(ry * cosPhi, rx * sinPhi);
    // Each axis has two extremes, half a turn apart. Those outside the arc are dropped in the
    // loop.
    const double candidates[4] = {ax, ax + M_PI, ay, ay + M_PI};
    for (double t : candidates) {
        if (!OnArc(t, start, turn)) continue;
        const double x = cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t);
        const double y = cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t);
        Extend(box, static_cast<float>(x), static_cast<float>(y));
    }
    return box;
}

}  // namespace

// Works for each drawing command because all of them store their end point last. Close and end
// commands store no coordinates, so they leave it unchanged; before any command it is the default
// point.
VectorPoint SvgPathRecorder::Last() const {
    const size_t n = m_coordinates.size();
    if (n < 2) return {};
    return {m_coordinates[n - 2], m_coordinates[n - 1]};
}

void SvgPathRecorder::AddBox(VectorBox box) {
    // A zero box stands for "nothing recorded yet", so the first box replaces it instead of being
    // joined to the origin.
    if (m_bounds.IsZero()) {
        m_bounds = box;
        return;
    }
    Extend(m_bounds, box.x0, box.y0);
    Extend(m_bounds, box.x1, box.y1);
}

// Adds nothing to the bounds; the point enters them as the start of the next segment, so a move
// that no segment follows does not count.
void SvgPathRecorder::MoveTo(VectorPoint p) {
    m_commands.push_back(kMove);
    m_coordinates.insert(m_coordinates.end(), {p.x, p.y});
}

void SvgPathRecorder::LineTo(VectorPoint p) {
    // The box must be made before the new point is stored, because Last reads the end of the
    // coordinate list. The other segment commands follow the same order.
    AddBox(BoxOf(Last(), p));
    m_commands.push_back(kLine);
    m_coordinates.insert(m_coordinates.end(), {p.x, p.y});
}

// The control point itself is not put in the box, since the curve usually does not reach it; only
// the end points and the turning points inside the curve count.
void SvgPathRecorder::QuadTo(VectorPoint c, VectorPoint e) {
    const VectorPoint s = Last();
    VectorBox box = BoxOf(s, e);
    auto extreme = [](double p0, double p1, double p2, float* out) {
        const double den = p0 - 2 * p1 + p2;
        if (den == 0.0) return false;
        // The parameter where the derivative is zero. For 0, 10, 0 it is -10 / -20 = 0.5, where
        // the curve reaches 5, half as far as its control point.
        const double t = (p0 - p1) / den;
        if (!(t > 0.0 && t < 1.0)) return false;
        *out = static_cast<float>((1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2);
        return true;
    };
    float v;
    // Passing the box's own y0 leaves the y range as it is, so only x grows; the next line does
    // the reverse.
    if (extreme(s.x, c.x, e.x, &v)) Extend(box, v, box.y0);
    if (extreme(s.y, c.y, e.y, &v)) Extend(box, box.x0, v);
    AddBox(box);
    m_commands.push_back(kQuad);
    m_coordinates.insert(m_coordinates.end(), {c.x, c.y, e.x, e.y});
}

void SvgPathRecorder::CubicTo(VectorPoint c1, VectorPoint c2, VectorPoint e) {
    const VectorPoint s = Last();
    VectorBox box = BoxOf(s, e);
    double values[2];
    const int nx = CubicExtremes(s.x, c1.x, c2.x, e.x, values);
    for (int i = 0; i < nx; ++i) Extend(box, static_cast<float>(values[i]), box.y0);
    const int ny = CubicExtremes(s.y, c1.y, c2.y, e.y, values);
    for (int i = 0; i < ny; ++i) Extend(box, box.x0, static_cast<float>(values[i]));
    AddBox(box);
    m_commands.push_back(kCubic);
    m_coordinates.insert(m_coordinates.end(), {c1.x, c1.y, c2.x, c2.y, e.x, e.y});
}

void SvgPathRecorder::ArcTo(VectorPoint radii, float angle, bool largeArc, bool sweep, VectorPoint end) {
    AddBox(ArcBox(Last(), radii, angle, largeArc, sweep, end));
    m_commands.push_back(kArc);
    // The flags are stored as 1 or 0 to fit the single list of floats; an arc takes seven of them,
    // and Replay must read them in this order.
    m_coordinates.insert(m_coordinates.end(), {radii.x, radii.y, angle, largeArc ? 1.0f : 0.0f,
                                               sweep ? 1.0f : 0.0f, end.x, end.y});
}

void SvgPathRecorder::Replay(VectorPathSink& sink) const {
    // The commands carry no lengths, so each case must advance by exactly the count its recording
    // method stored: 2, 2, 4, 6 or 7. A wrong step would shift all later commands.
    const float* c = m_coordinates.data();
    for (uint8_t command : m_commands) {
        switch (command) {
            case kMove:
                sink.MoveTo({c[0], c[1]});
                c += 2;
                break;
            case kLine:
                sink.LineTo({c[0], c[1]});
                c += 2;
                break;
            case kQuad:
                sink.QuadTo({c[0], c[1]}, {c[2], c[3]});
                c += 4;
                break;
            case kCubic:
                sink.CubicTo({c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]});
                c += 6;
                break;
            case kArc:
                sink.ArcTo({c[0], c[1]}, c[2], c[3] != 0.0f, c[4] != 0.0f, {c[5], c[6]});
                c += 7;
                break;
            case kClose:
                sink.ClosePath();
                break;
            default:
                sink.EndPath();
                break;
        }
    }
}

// --- document -------------------------------------------------------------

SvgDocument::SvgDocument() : SvgGroup(this) {}

// Defined here, where SvgGradient is a complete type; the header only declares it, and the owning
// pointers need the full type to delete it.
SvgDocument::~SvgDocument() = default;

// The counters belong to the document and are changed even in const calls, so two threads must not
// walk one document at the same time.
bool SvgDocument::EnterGroup(size_t childCount) const {
    if (m_walkDepth == 0) m_walkVisits = 0;  // a new walk
    // Only what a "use" reaches repeats; the file's own groups are walked once each.
    if (m_useDepth > 0) {
        // The visit limit is tested before the group's cost is added, so the last group admitted
        // may go past it. A group with 9 children costs 10.
        if (m_walkDepth >= kMaxWalkDepth || m_walkVisits >= kMaxWalkVisits) return false;
        m_walkVisits += 1 + childCount;
    }
    // Counts each group entered, used or not, so the depth tested inside a "use" includes the
    // groups around it.
    ++m_walkDepth;
    return true;
}

// The document owns the gradient. The pointer stays valid as the list grows, because only the
// owning pointers move.
SvgGradient* SvgDocument::CreateGradient() {
    m_gradientRecords.push_back(std::make_unique<SvgGradient>());
    return m_gradientRecords.back().get();
}

const SvgElementRef* SvgDocument::ElementEntry(const AsciiString& id) {
    auto& entry = m_elementTable[id];
    if (!entry) {
        entry = std::make_unique<SvgElementRef>();
        entry->indirect = true;
        // The entry links to itself, so a copy placed in a group still leads back to the table and
        // sees an element registered later.
        entry->link = entry.get();
    }
    return entry.get();
}

void SvgDocument::RegisterElement(const AsciiString& id, SvgElement* element) {
    if (id.IsEmpty()) return;
    auto* entry = const_cast<SvgElementRef*>(ElementEntry(id));
    // The first element with an id keeps it; a repeated id changes nothing. An entry made earlier
    // by a reference is still empty and is filled here.
    if (entry->element == nullptr) entry->element = element;
}

// Unlike ElementEntry this adds nothing to the table. Null means either an unknown id or one that
// was referred to but has no element yet.
SvgElement* SvgDocument::FindElement(const AsciiString& id) const {
    auto it = m_elementTable.find(id);
    return it == m_elementTable.end() ? nullptr : it->second->element;
}

void SvgDocument::RegisterGradient(const AsciiString& id, SvgGradient* gradient) {
    // Here the last gradient with an id wins, unlike elements, where the first one does.
    m_gradients[id] = gradient;
}

SvgGradient* SvgDocument::FindGradient(const AsciiString& id) const {
    auto it = m_gradients.find(id);
    return it == m_gradients.end() ? nullptr : it->second;
}

void SvgDocument::SetViewBox(const float viewBox[4]) {
    std::copy(viewBox, viewBox + 4, m_viewBox);
}

// A view box with any non-zero value decides the result: 10, 20, 100, 50 (x, y, width, height)
// gives 10,20 to 110,70. Otherwise the contents are measured and the part left of or above the
// origin is cut off, so -5,-5 to 20,20 becomes 0,0 to 20,20.
VectorBox SvgDocument::GetBounds() const {
    if (m_viewBox[0] != 0.0f || m_viewBox[1] != 0.0f || m_viewBox[2] != 0.0f || m_viewBox[3] != 0.0f)
        return {m_viewBox[0], m_viewBox[1], m_viewBox[0] + m_viewBox[2], m_viewBox[1] + m_viewBox[3]};
    VectorBox b = SvgGroup::GetBounds();
    b.x0 = std::max(b.x0, 0.0f);
    b.y0 = std::max(b.y0, 0.0f);
    return b;
}

// The view box neither moves nor scales anything here; only the parent's style and the document's
// own are applied.
void SvgDocument::Draw(const VectorStyle& parent, VectorCanvas& canvas) const {
    DrawChildren(m_style.Cascade(parent), canvas);
}

}  // namespace Gantry
