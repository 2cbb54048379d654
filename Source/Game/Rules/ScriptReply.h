// Reply texts of the rules back end: the envelope every script answers in,
// and an appender that fills element templates with escaped values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"

namespace Gantry {
class XmlDocument;
}

namespace Tunemoor {

// An error a reply delegate may be handed. The rules back end never sends
// one: every reply it gives has the status "ok".
struct ScriptError {
    int code = 0;
    std::string message;
};

// What the reply delegate receives. The document lives only while the
// delegate runs.
struct ScriptReply {
    const Gantry::XmlDocument* document = nullptr;
    const char* text = "";               // the reply as sent, for logs
    const ScriptError* error = nullptr;  // null on success
    int errorFlag = 0;
    // The caller's two context words, handed back unchanged.
    intptr_t subject = 0;
    intptr_t completion = 0;
};

using ScriptReplyDelegate = Gantry::Delegate1<void, const ScriptReply&>;

// A reply delegate with the two context words the caller gets back: what
// the call is about (usually the model; a handle, a song or an item name for
// some actions) and the caller's completion holder, or 0.
struct ScriptReplyTarget {
    ScriptReplyDelegate delegate;
    intptr_t subject = 0;
    intptr_t completion = 0;
};

// Opening of a reply; with `result` the "<result>" element is opened too.
extern const char kReplyOpenWithResult[];
extern const char kReplyOpen[];
// "</result></run></scripts></reply>" with the result flag, else
// "</run></scripts></reply>".
const char* CloseScriptReply(bool withResult);

// Appends `text` with &, <, >, " and ' written as entities, so player text
// can neither end an attribute nor open an element.
void AppendXmlEscaped(std::string& out, const char* text);
void AppendXmlEscaped(std::string& out, const std::string& text);

// A literal's bytes, its length known when compiling.
template <size_t N>
void AppendLiteral(std::string& out, const char (&text)[N]) {
    out.append(text, N - 1);
}
// A number as "%i" writes it.
void AppendInt(std::string& out, int32_t value);

// printf-style appending where every "%s" value is escaped. Numbers take the
// usual conversions (%i, %d, %f, %.2f ...); the text grows as needed.
void AppendReplyF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Tunemoor
