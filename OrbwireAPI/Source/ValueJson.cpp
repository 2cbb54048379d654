// The JSON dialect of values: comments allowed, bare number keys, \u escapes
// that keep one byte. Reading runs a checking pass, then the modifying pass.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

namespace {

constexpr size_t kMaxNumberText = 127;
// Deeper nesting than any reply or file of the service; keeps hostile text
// from exhausting the stack.
constexpr int kMaxDepth = 256;

}  // namespace

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // target null: the checking pass.
    bool ReadValue(Value* target) {
        SkipSpace();
        if (++depth_ > kMaxDepth) return false;
        bool ok = false;
        const char c = Peek();
        if (c == '"') {
            std::string s;
            ok = ReadString(s);
            if (ok && target != nullptr) target->SetAsString(s.data(), s.size());
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            ok = ReadNumber(target);
        } else if (c == '[') {
            ok = ReadArray(target);
        } else if (c == 't' || c == 'f') {
            ok = ReadBool(target);
        } else if (c == 'n') {
            ok = Literal("null");
            if (ok && target != nullptr) target->SetAsValue(nullptr);
        } else if (c == '{') {
            ok = ReadObject(target);
        }
        --depth_;
        return ok;
    }

    size_t Position() const { return pos_; }
    char CharAtFailure() const { return Peek(); }

private:
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    void SkipSpace() {
        for (;;) {
            const char c = Peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '/' && At(pos_ + 1) == '*') {
                size_t end = text_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? text_.size() : end + 2;
            } else if (c == '/' && At(pos_ + 1) == '/') {
                size_t end = text_.find('\n', pos_ + 2);
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool ReadBool(Value* target) {
        bool v;
        if (Literal("true")) {
            v = true;
        } else if (Literal("false")) {
            v = false;
        } else {
            return false;
        }
        if (target != nullptr) target->SetAsBool(v);
        return true;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool ReadString(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= text_.size()) return false;
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) return false;
            const char e = text_[pos_++];
            switch (e) {
                case '"': case '/': case '\\': out.push_back(e); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    if (pos_ + 4 > text_.size()) return false;
                    unsigned v = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int d = HexDigit(text_[pos_ + static_cast<size_t>(i)]);
                        if (d < 0) break;
                        v = v * 16 + static_cast<unsigned>(d);
                    }
                    pos_ += 4;
                    out.push_back(static_cast<char>(v & 0xFF));
                    break;
                }
                default: break;  // both characters dropped
            }
        }
    }

    bool ReadNumber(Value* target) {
        const size_t start = pos_;
        bool isFloat = false;
        auto digits = [&] {
            while (Peek() >= '0' && Peek() <= '9') ++pos_;
        };
        if (Peek() == '-') ++pos_;
        digits();
        if (Peek() == '.') {
            isFloat = true;
            ++pos_;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            isFloat = true;
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            digits();
        }
        const size_t length = pos_ - start;
        if (length > kMaxNumberText) return false;
        const std::string number(text_.substr(start, length));
        char* end = nullptr;
        if (isFloat) {
            const float v = std::strtof(number.c_str(), &end);
            if (end == number.c_str()) return false;
            if (target != nullptr) target->SetAsFloat(v);
        } else if (number[0] == '-') {
            const long long v = std::strtoll(number.c_str(), &end, 10);
            if (end == number.c_str() || end == number.c_str() + 1) return false;
            if (target != nullptr) target->SetAsInt(static_cast<int32_t>(static_cast<uint32_t>(v)));
        } else {
            const unsigned long long v = std::strtoull(number.c_str(), &end, 10);
            if (end == number.c_str()) return false;
            if (target != nullptr) target->SetAsUInt(static_cast<uint32_t>(v));
        }
        return true;
    }

    bool ReadArray(Value* target) {
        ++pos_;
        if (target != nullptr && !target->IsArray()) target->Become(ValueType::kArray);
        int32_t count = 0;
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            Value* element = target != nullptr ? target->GetMemberAt(count) : nullptr;
            if (!ReadValue(element)) return false;
            ++count;
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() != ']') return false;
            ++pos_;
            break;
        }
        if (target != nullptr)
            for (int32_t i = count; i < target->GetMemberCount(); ++i) target->GetMemberAt(i)->SetAsValue(nullptr);
        return true;
    }

    bool ReadObject(Value* target) {
        ++pos_;
        if (target != nullptr && !target->IsObject()) target->Become(ValueType::kObject);
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            return true;
        }
        // Members that were there before and are not in the text become null;
        // a target that starts empty has none.
        const bool hadMembers = target != nullptr && target->GetMemberCount() > 0;
        std::set<std::string> seen;
        for (;;) {
            SkipSpace();
            const char c = Peek();
            if (c != '"' && c != '-' && !(c >= '0' && c <= '9')) return false;
            Value* key = Value::Create();
            const bool keyOk = ReadValue(key);
            const std::string name = key->AsString("");
            key->Release();
            if (!keyOk) return false;
            SkipSpace();
            if (Peek() != ':') return false;
            ++pos_;
            Value* member = target != nullptr ? target->GetMemberByString(name) : nullptr;
            if (!ReadValue(member)) return false;
            if (hadMembers) seen.insert(name);
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() != '}') return false;
            ++pos_;
            break;
        }
        if (hadMembers) {
            for (int32_t i = 0; i < target->GetMemberCount(); ++i) {
                Value* name = target->GetMemberName(i);
                if (seen.count(name->AsString("")) == 0) target->GetMemberAt(i)->SetAsValue(nullptr);
            }
        }
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int depth_ = 0;
};

class JsonWriter {
public:
    static void Write(const Value& v, std::string& out) {
        switch (v.type_) {
            case ValueType::kNull: out += "null"; break;
            case ValueType::kBool: out += v.bool_ ? "true" : "false"; break;
            case ValueType::kInt: out += std::to_string(v.int_); break;
            case ValueType::kUInt: out += std::to_string(v.uint_); break;
            case ValueType::kFloat: out += Value::FormatFloat(v.float_); break;
            case ValueType::kString: WriteString(v.string_, out); break;
            case ValueType::kArray:
                out.push_back('[');
                for (size_t i = 0; i < v.elements_.size(); ++i) {
                    if (i != 0) out.push_back(',');
                    Write(*v.elements_[i], out);
                }
                out.push_back(']');
                break;
            case ValueType::kObject:
                out.push_back('{');
                for (size_t i = 0; i < v.keys_.size(); ++i) {
                    if (i != 0) out.push_back(',');
                    const Value* key = v.keys_[i];
                    Write(*key, out);
                    out.push_back(':');
                    Write(*v.members_.at(Value::KeyOf(key)), out);
                }
                out.push_back('}');
                break;
        }
    }

private:
    static void WriteString(const std::string& s, std::string& out) {
        out.push_back('"');
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"': out += "\\\""; break;
                case '/': out += "\\/"; break;
                case '\\': out += "\\\\"; break;
                case 8: out += "\\b"; break;
                case 9: out += "\\t"; break;
                case 10: out += "\\n"; break;
                case 12: out += "\\f"; break;
                case 13: out += "\\r"; break;
                default:
                    if (c < 32) {
                        char e[8];
                        std::snprintf(e, sizeof e, "\\u00%02x", c);
                        out += e;
                    } else {
                        out.push_back(ch);
                    }
            }
        }
        out.push_back('"');
    }
};

bool Value::Parse(std::string_view text) {
    JsonReader check(text);
    if (!check.ReadValue(nullptr))
        std::printf("JSON: Failed to parse %c at %d\n", check.CharAtFailure(), static_cast<int>(check.Position()));
    JsonReader reader(text);
    if (reader.ReadValue(this)) return true;
    std::printf("JSON: Failed to parse %c at %d\n", reader.CharAtFailure(), static_cast<int>(reader.Position()));
    return false;
}

std::string Value::ToJson() const {
    std::string out;
    JsonWriter::Write(*this, out);
    return out;
}

}  // namespace Orbwire
