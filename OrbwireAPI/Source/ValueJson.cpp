// The JSON dialect of values: comments allowed, bare number keys, \u escapes
// that keep one byte.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "OrbwireAPI/Public/Value.h"
#include "OrbwireAPI/Source/ValueBlock.h"
#include "engine/core/text/HashName.h"

namespace Orbwire {

namespace {

constexpr size_t kMaxNumberText = 127;
// Deeper nesting than any reply or file of the service; keeps hostile text
// from exhausting the stack.
constexpr int kMaxDepth = 256;
// A new object's members are checked for a repeated name by a scan up to
// this many; past it they go into the object's own index.
constexpr size_t kPendingScan = 32;

// Powers of ten a double holds exactly (5^22 < 2^53).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostExactPower = 22;

// The float nearest `mantissa` x 10^`exponent` (`digits` decimal digits read
// into the mantissa) without the full conversion, when it can be had exactly:
// with both operands exact doubles one multiply or divide gives the double
// nearest the decimal, and that double rounds to the float nearest the
// decimal unless it lies exactly halfway between two floats (the decimal may
// then sit on either side). The results stay within the normal floats.
// False for what needs the full conversion.
bool ShortFloat(uint64_t mantissa, int digits, int exponent, float& out) {
    if (digits > 19 || mantissa > (uint64_t(1) << 53)) return false;
    if (mantissa == 0) {
        out = 0.0f;
        return true;
    }
    if (exponent < -kMostExactPower || exponent > kMostExactPower) return false;
    const auto m = static_cast<double>(mantissa);
    const double nearest = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
    // The 29 bits a float drops from a double's fraction: exactly half of
    // their range is a tie between two floats.
    constexpr uint64_t kDropped = (uint64_t(1) << 29) - 1;
    constexpr uint64_t kHalf = uint64_t(1) << 28;
    if ((std::bit_cast<uint64_t>(nearest) & kDropped) == kHalf) return false;
    out = static_cast<float>(nearest);
    return true;
}

// Takes `word` when the text at `p` starts with it.
bool TakeJsonLiteral(const char*& p, const char* end, std::string_view word) {
    if (static_cast<size_t>(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
        return false;
    p += word.size();
    return true;
}

// Past white space and /* */ or // comments, which both passes take as space.
const char* SkipJsonSpace(const char* p, const char* end) {
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            const std::string_view rest(p + 2, static_cast<size_t>(end - p - 2));
            const size_t close = rest.find("*/");
            p = close == std::string_view::npos ? end : p + 2 + close + 2;
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            const void* nl = std::memchr(p + 2, '\n', static_cast<size_t>(end - p - 2));
            p = nl == nullptr ? end : static_cast<const char*>(nl) + 1;
        } else {
            break;
        }
    }
    return p;
}

}  // namespace

// One pass straight into the target: strings are read into the value's own
// buffer and keys into the key value the object keeps; the new values come
// from blocks of the parse (ValueMaker), so a fresh tree costs a few
// allocations per object, not three per member. Values the parse makes are
// filled in place (ReadNew); values that were there before are read into
// (ReadValue), letting go of what they held.
class JsonReader {
    friend class JsonChecker;

public:
    explicit JsonReader(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
        GrowPending();
    }

    bool ReadValue(Value& target) {
        SkipSpace();
        if (depth_ >= kMaxDepth) return false;
        ++depth_;
        bool ok = false;
        switch (Peek()) {
            case '"':
                target.Become(ValueType::kString);
                ok = ReadString(target.string_);
                break;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                ok = ReadNumber<kExisting>(target);
                break;
            case '[':
                ok = ReadArray(target);
                break;
            case 't':
                ok = Literal("true");
                if (ok) Set<kExisting>(target, &Value::bool_, true);
                break;
            case 'f':
                ok = Literal("false");
                if (ok) Set<kExisting>(target, &Value::bool_, false);
                break;
            case 'n':
                ok = Literal("null");
                if (ok) target.Become(ValueType::kNull);
                break;
            case '{':
                ok = ReadObject(target);
                break;
            default:
                break;
        }
        --depth_;
        return ok;
    }

    // A value this parse has just made: null, holding nothing and reached by
    // nothing outside the parse, so it is filled in place, without the change
    // bookkeeping and the clearing of old content that ReadValue's target needs.
    bool ReadNew(Value& target) {
        SkipSpace();
        if (depth_ >= kMaxDepth) return false;
        switch (Peek()) {
            case '"':
                return ReadNewString(target);
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return ReadNumber<kNew>(target);
            case 't':
                return ReadNewBool(target, "true", true);
            case 'f':
                return ReadNewBool(target, "false", false);
            case 'n':
                return Literal("null");
            case '[': {
                ++depth_;
                ++p_;
                target.type_ = ValueType::kArray;
                const bool ok = ReadElements(target);
                --depth_;
                return ok;
            }
            case '{': {
                ++depth_;
                ++p_;
                target.type_ = ValueType::kObject;
                const bool ok = ReadMembers(target);
                --depth_;
                return ok;
            }
            default:
                return false;
        }
    }

    // The whole text into `target`; its strings' bytes come from the parse's blocks.
    bool Read(Value& target) {
        target.Touch();
        // A value of its own that held nothing takes the parse's document.
        const bool fresh = target.home_ == 0 &&
                           (target.type_ == ValueType::kString || target.elements_.empty()) &&
                           (target.object_ == nullptr || target.object_->count == 0);
        bool ok = false;
        {
            const ValuePieceSource::FromParse pieces(maker_);
            ok = ReadValue(target);
        }
        if (fresh) {
            if (ValueDocument* document = maker_.TakeDocument(); document != nullptr)
                target.TakeDocument(document);
        }
        return ok;
    }

    size_t Position() const { return static_cast<size_t>(p_ - begin_); }
    char CharAtFailure() const { return Peek(); }

private:
    // Whether a scalar is read into a value the parse has just made (ReadNew)
    // or into one that may hold something (ReadValue).
    static constexpr bool kNew = true;
    static constexpr bool kExisting = false;

    // The value's type follows from the field set. A new value only takes
    // its type; an existing one lets go of what it held first.
    template <bool isNew, typename T>
    static void Set(Value& target, T Value::*field, T v) {
        ValueType type = ValueType::kUInt;
        if constexpr (std::is_same_v<T, bool>) {
            type = ValueType::kBool;
        } else if constexpr (std::is_same_v<T, float>) {
            type = ValueType::kFloat;
        } else if constexpr (std::is_same_v<T, int32_t>) {
            type = ValueType::kInt;
        }
        if constexpr (isNew) {
            target.type_ = type;
        } else {
            target.Become(type);
        }
        target.*field = v;
    }

    // Out of line: the string read needs many registers, which the other
    // cases of ReadNew would otherwise save and restore too.
    [[gnu::noinline]] bool ReadNewString(Value& target) {
        target.HoldText();
        target.type_ = ValueType::kString;
        return ReadString(target.string_);
    }

    bool ReadNewBool(Value& target, std::string_view word, bool v) {
        if (!Literal(word)) return false;
        Set<kNew>(target, &Value::bool_, v);
        return true;
    }

    char Peek() const { return p_ < end_ ? *p_ : '\0'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Compact replies have no space between tokens: that case stays inline.
    [[gnu::always_inline]] void SkipSpace() {
        if (p_<end_&& static_cast<unsigned char>(*p_)> ' ' && *p_ != '/') return;
        SkipSpaceAndComments();
    }

    // Takes the character `c` when it is the next token. Compact text has
    // no space before it, so that case costs one check.
    [[gnu::always_inline]] bool Take(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        SkipSpace();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    [[gnu::noinline]] void SkipSpaceAndComments() { p_ = SkipJsonSpace(p_, end_); }

    bool Literal(std::string_view word) { return TakeJsonLiteral(p_, end_, word); }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The first '"' or '\\' from `p`, or `end`: eight bytes a step (a zero
    // byte in the xor of a word with a repeated character marks a match; the
    // lowest mark is exact).
    [[gnu::always_inline]] static const char* FindQuoteOrEscape(const char* p, const char* end) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        for (; end - p >= 8; p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t quote = word ^ (kOnes * '"');
            const uint64_t escape = word ^ (kOnes * '\\');
            const uint64_t marks =
                ((quote - kOnes) & ~quote & kHighs) | ((escape - kOnes) & ~escape & kHighs);
            if (marks != 0) return p + (std::countr_zero(marks) >> 3);
        }
        while (p < end && *p != '"' && *p != '\\') ++p;
        return p;
    }

    // From the opening quote. A string without escapes is appended in one
    // piece; one with escapes is decoded in one pass into the reader's
    // buffer and appended from there.
    template <typename Text>
    bool ReadString(Text& out) {
        const char* p = p_ + 1;
        const char* stop = FindQuoteOrEscape(p, end_);
        if (stop < end_ && *stop == '"') {
            out.append(p, static_cast<size_t>(stop - p));
            p_ = stop + 1;
            return true;
        }
        return ReadEscapedString(out, p, stop);
    }

    // `p` starts the string's bytes, `stop` is its first escape (or the end of
    // the text). The runs between escapes are short in practice (paths with
    // "\/"), so a short one is copied as one fixed piece where the text has
    // the bytes for it.
    template <typename Text>
    [[gnu::noinline]] bool ReadEscapedString(Text& out, const char* p, const char* stop) {
        size_t w = 0;
        bool ok = false;
        for (;;) {
            const auto run = static_cast<size_t>(stop - p);
            // Room for the run, the character after it and a whole short piece.
            if (escapedRoom_ - w < run + kShortRun) GrowEscaped(w, run + kShortRun);
            char* to = escaped_.get() + w;
            if (run <= kShortRun && end_ - p >= static_cast<std::ptrdiff_t>(kShortRun)) {
                // One fixed piece: the bytes past the run are written over or never read.
                std::memcpy(to, p, kShortRun);
            } else {
                std::memcpy(to, p, run);
            }
            w += run;
            p = stop;
            if (p >= end_) break;
            if (*p++ == '"') {
                ok = true;
                break;
            }
            if (p >= end_) break;
            const char e = *p++;
            char c = 0;
            switch (e) {
                case '"':
                case '/':
                case '\\':
                    c = e;
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'u': {
                    if (end_ - p < 4) {
                        out.append(escaped_.get(), w);
                        p_ = p;
                        return false;
                    }
                    unsigned v = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int d = HexDigit(p[i]);
                        if (d < 0) break;
                        v = v * 16 + static_cast<unsigned>(d);
                    }
                    p += 4;
                    c = static_cast<char>(v & 0xFF);
                    break;
                }
                default:
                    // Both characters dropped.
                    stop = FindQuoteOrEscape(p, end_);
                    continue;
            }
            // The run's room check left one byte for this character.
            escaped_[w++] = c;
            stop = FindQuoteOrEscape(p, end_);
        }
        out.append(escaped_.get(), w);
        p_ = p;
        return ok;
    }

    // Room for `more` bytes after the `used` ones already decoded.
    [[gnu::noinline]] void GrowEscaped(size_t used, size_t more) {
        size_t room = std::max(escapedRoom_ * 2, kFirstEscapedRoom);
        while (room - used < more) room *= 2;
        auto bigger = std::make_unique_for_overwrite<char[]>(room);
        if (used != 0) std::memcpy(bigger.get(), escaped_.get(), used);
        escaped_ = std::move(bigger);
        escapedRoom_ = room;
    }

    // The value of eight digits: pairs, then fours, then the whole, each
    // step one multiply across the word.
    static uint64_t EightDigitsValue(uint64_t word) {
        static_assert(std::endian::native == std::endian::little, "the word's first byte is its lowest");
        word -= kZeroDigits;
        word = (word * 10) + (word >> 8);
        constexpr uint64_t kLowOfEachHalf = 0x000000FF000000FFull;
        constexpr uint64_t kHundredAndMillion = 100 + (1000000ull << 32);
        constexpr uint64_t kOneAndTenThousand = 1 + (10000ull << 32);
        return (((word & kLowOfEachHalf) * kHundredAndMillion) +
                (((word >> 16) & kLowOfEachHalf) * kOneAndTenThousand)) >>
               32;
    }

    // How many digits start `word` (text order), 0 to 8: a byte is one when
    // its high nibble is 3 and adding 6 keeps it so. A carry out of a byte
    // only reaches the bytes after it, so the first mark is exact.
    static int LeadingDigits(uint64_t word) {
        constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
        const uint64_t off = ((word & kHighNibbles) ^ kZeroDigits) |
                             (((word + 0x0606060606060606ull) & kHighNibbles) ^ kZeroDigits);
        return std::countr_zero(off) >> 3;
    }

    // The value of the first `count` (1 to 8) digits of `word`: they move to
    // its end behind leading zeros.
    static uint64_t LeadingDigitsValue(uint64_t word, int count) {
        const int shift = 8 * (8 - count);
        return EightDigitsValue(shift == 0 ? word : (word << shift) | (kZeroDigits >> (64 - shift)));
    }

    // The digits from `p` gathered into `mantissa` (wrapping as a digit-by-
    // digit read would) and counted; up to eight a step while the text has
    // eight bytes left. Returns the first byte after them.
    [[gnu::always_inline]] const char* ReadDigits(const char* p, uint64_t& mantissa, int& digitCount) const {
        static constexpr uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                                    100000, 1000000, 10000000, 100000000};
        while (end_ - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const int count = LeadingDigits(word);
            if (count == 0) return p;
            mantissa = mantissa * kPowersOfTen[count] + LeadingDigitsValue(word, count);
            digitCount += count;
            p += count;
            if (count < 8) return p;
        }
        while (p < end_ && IsDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            ++digitCount;
            ++p;
        }
        return p;
    }

    // Integers: "-" and digits read as "%d" (an int), digits alone as "%u" (a
    // uint); both keep the low 32 bits of what strtoll/strtoull would give.
    template <bool isNew>
    bool ReadNumber(Value& target) {
        const char* const start = p_;
        const char* p = start;
        const bool negative = *p == '-';
        if (negative) ++p;
        // The digits before and after the point gather in `mantissa` while
        // they fit; `exact` stays true for a text strtof reads whole.
        uint64_t mantissa = 0;
        int digitCount = 0;
        const char* const first = p;
        p = ReadDigits(p, mantissa, digitCount);
        const size_t integerDigits = static_cast<size_t>(p - first);
        bool isFloat = false;
        bool exact = integerDigits != 0;
        int exponent = 0;
        if (p < end_ && *p == '.') {
            isFloat = true;
            ++p;
            const char* fraction = p;
            p = ReadDigits(p, mantissa, digitCount);
            exponent = -static_cast<int>(p - fraction);
            if (p == fraction) exact = false;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            ++p;
            const bool down = p < end_ && *p == '-';
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            const char* digits = p;
            int written = 0;
            while (p < end_ && IsDigit(*p)) {
                if (written < kFastExponentLimit) written = written * 10 + (*p - '0');
                ++p;
            }
            if (p == digits || written >= kFastExponentLimit) exact = false;
            exponent += down ? -written : written;
        }
        p_ = p;
        const size_t length = static_cast<size_t>(p - start);
        if (length > kMaxNumberText) return false;
        if (isFloat) {
            float v = 0.0f;
            if (!(exact && ShortFloat(mantissa, digitCount, exponent, v))) {
                const auto [end, error] = std::from_chars(start, p, v);
                if (error != std::errc() || end != p) {
                    // Out of range or partly read: strtof's rounding, infinities and prefix rules.
                    char text[kMaxNumberText + 1];
                    std::memcpy(text, start, length);
                    text[length] = '\0';
                    char* stop = nullptr;
                    v = std::strtof(text, &stop);
                    if (stop == text) return false;
                }
                // Beyond single precision: the largest float of its sign, which
                // the writer can print and the reader read back.
                if (std::isinf(v)) v = std::copysign(std::numeric_limits<float>::max(), v);
            } else if (negative) {
                v = -v;
            }
            Set<isNew>(target, &Value::float_, v);
            return true;
        }
        if (integerDigits == 0) return false;
        // Up to 18 digits fit 64 bits exactly; longer texts take the library's saturation.
        if (integerDigits <= kExactDigits) {
            if (negative) {
                Set<isNew>(target, &Value::int_,
                           static_cast<int32_t>(static_cast<uint32_t>(0u - static_cast<uint32_t>(mantissa))));
            } else {
                Set<isNew>(target, &Value::uint_, static_cast<uint32_t>(mantissa));
            }
            return true;
        }
        char text[kMaxNumberText + 1];
        std::memcpy(text, start, length);
        text[length] = '\0';
        if (negative) {
            const long long v = std::strtoll(text, nullptr, 10);
            Set<isNew>(target, &Value::int_, static_cast<int32_t>(static_cast<uint32_t>(v)));
        } else {
            const unsigned long long v = std::strtoull(text, nullptr, 10);
            Set<isNew>(target, &Value::uint_, static_cast<uint32_t>(v));
        }
        return true;
    }

    bool ReadArray(Value& target) {
        ++p_;
        target.Touch();
        if (target.type_ != ValueType::kArray) target.Become(ValueType::kArray);
        return ReadElements(target);
    }

    // From after the '['. Existing elements are read into, in order; the
    // array grows by new ones as needed.
    bool ReadElements(Value& target) {
        SkipSpace();
        if (Peek() == ']') {
            ++p_;
            return true;
        }
        const size_t existing = target.elements_.size();
        size_t count = 0;
        for (;;) {
            if (!(count < existing ? ReadValue(*target.elements_[count]) : ReadNew(*NewElement(target))))
                return false;
            ++count;
            if (Take(',')) continue;
            if (!Take(']')) return false;
            break;
        }
        for (size_t i = count; i < existing; ++i) target.elements_[i]->Become(ValueType::kNull);
        return true;
    }

    // A key's text: a name without escapes straight from the input, others
    // through the reader's buffer; number keys by their text (so 5 is
    // stored under "5").
    // The plain name stays inline for the parse's loop; the rest is out of line.
    [[gnu::always_inline]] bool ReadKey(std::string_view& text) {
        if (Peek() == '"') {
            const char* start = p_ + 1;
            const char* q = FindQuoteOrEscape(start, end_);
            if (q < end_ && *q == '"') {
                text = std::string_view(start, static_cast<size_t>(q - start));
                p_ = q + 1;
                return true;
            }
        }
        return ReadOtherKey(text);
    }

    [[gnu::noinline]] bool ReadOtherKey(std::string_view& text) {
        const char c = Peek();
        if (c == '"') {
            keyText_.clear();
            if (!ReadString(keyText_)) return false;
            text = keyText_;
            return true;
        }
        if (c == '-' || IsDigit(c)) {
            Value number;
            if (!ReadNumber<kExisting>(number)) return false;
            keyText_ = number.AsString("");
            text = keyText_;
            return true;
        }
        return false;
    }

    bool ReadObject(Value& target) {
        ++p_;
        target.Touch();
        if (target.type_ != ValueType::kObject) target.Become(ValueType::kObject);
        return ReadMembers(target);
    }

    // From after the '{'.
    bool ReadMembers(Value& target) {
        SkipSpace();
        if (Peek() == '}') {
            ++p_;
            return true;
        }
        if (target.object_ == nullptr || target.object_->count == 0) return ReadNewObject(target);
        // Members that were there before and are not in the text become null.
        std::vector<const Value*> seen;
        for (;;) {
            SkipSpace();
            std::string_view key;
            if (!ReadKey(key)) return false;
            if (!Take(':')) return false;
            Value* member = target.FindOrCreateMember(key, ValueType::kString, &maker_);
            if (!ReadValue(*member)) return false;
            seen.push_back(member);
            if (Take(',')) continue;
            if (!Take('}')) return false;
            break;
        }
        std::sort(seen.begin(), seen.end());
        for (const Value::Member& m : target.Table())
            if (!std::binary_search(seen.begin(), seen.end(), m.value)) m.value->Become(ValueType::kNull);
        return true;
    }

    // The members of an object that starts empty gather on the reader's
    // stack and move into the object at once, its table sized exactly. A
    // member met for the first time is new and read as such; a repeated
    // name reads again into the member it already has.
    bool ReadNewObject(Value& target) {
        const size_t base = pendingCount_;
        bool direct = false;
        bool ok = false;
        for (;;) {
            SkipSpace();
            std::string_view key;
            if (!ReadKey(key)) break;
            if (!Take(':')) break;
            if (!direct && pendingCount_ - base == kPendingScan) {
                MovePending(target, base);
                direct = true;
            }
            Value* member = nullptr;
            bool isNew = false;
            if (direct) {
                const uint32_t before = target.object_->count;
                member = target.FindOrCreateMember(key, ValueType::kString, &maker_);
                isNew = target.object_->count != before;
            } else {
                member = PendingMember(target, base, key, isNew);
            }
            if (!(isNew ? ReadNew(*member) : ReadValue(*member))) break;
            if (Take(',')) continue;
            ok = Take('}');
            break;
        }
        // On failure too: the object owns what was read.
        MovePending(target, base);
        return ok;
    }

    // The member named `key` among the pending ones, or a new one (`isNew`).
    Value* PendingMember(Value& target, size_t base, std::string_view key, bool& isNew) {
        const uint32_t hash = Value::KeyHash(key);
        for (size_t i = base; i < pendingCount_; ++i)
            if (pending_[i].hash == hash && pending_[i].text.View() == key) return pending_[i].value;
        Value* member = maker_.Make();
        member->parent_ = &target;
        if (pendingCount_ == pendingRoom_) GrowPending();
        Value::Member& m = pending_[pendingCount_++];
        m.value = member;
        m.key = nullptr;
        m.hash = hash;
        m.keyType = ValueType::kString;
        m.text.Assign(key);
        isNew = true;
        return member;
    }

    void MovePending(Value& target, size_t base) {
        if (pendingCount_ == base) return;
        // Sized once, from the parse's blocks; the members move as bytes.
        const auto adding = static_cast<uint32_t>(pendingCount_ - base);
        Value::MemberTable* table = target.object_;
        const uint32_t count = table != nullptr ? table->count : 0;
        if (table == nullptr) {
            // The object's first table: nothing to carry over.
            ValueBlock* block = nullptr;
            void* memory = maker_.Carve(Value::MemberTable::BytesFor(adding), block);
            table = new (memory) Value::MemberTable{0, adding, 0, nullptr, block};
            target.object_ = table;
        } else if (table->capacity - count < adding) {
            target.Regrow(count + adding, &maker_);
            table = target.object_;
        }
        std::memcpy(static_cast<void*>(table->Members() + count), &pending_[base],
                    adding * sizeof(Value::Member));
        table->count = count + adding;
        pendingCount_ = base;
        // A small object is searched in order and has no index to build.
        if (table->index != nullptr || table->count > Value::kIndexFrom) target.RebuildIndex();
    }

    [[gnu::noinline]] void GrowPending() {
        const size_t room = std::max(pendingRoom_ * 2, kPendingScan);
        auto bigger = std::make_unique_for_overwrite<Value::Member[]>(room);
        if (pendingCount_ != 0)
            std::memcpy(static_cast<void*>(bigger.get()), pending_.get(),
                        pendingCount_ * sizeof(Value::Member));
        pending_ = std::move(bigger);
        pendingRoom_ = room;
    }

    Value* NewElement(Value& array) {
        Value* e = maker_.Make();
        e->parent_ = &array;
        array.elements_.push_back(e);
        return e;
    }

    static constexpr size_t kExactDigits = 18;
    // Eight '0' characters.
    static constexpr uint64_t kZeroDigits = 0x3030303030303030ull;
    // Exponents from here on are left to the full conversion.
    static constexpr int kFastExponentLimit = 1000;
    // Runs between escapes up to this long are copied as one fixed piece.
    static constexpr size_t kShortRun = 16;
    static constexpr size_t kFirstEscapedRoom = 256;

    ValueMaker maker_;
    std::string keyText_;
    // Decoded bytes of the string with escapes being read; kept for the next.
    std::unique_ptr<char[]> escaped_;
    size_t escapedRoom_ = 0;
    // The members of the new objects being read, innermost last: plain
    // records, written whole when added.
    std::unique_ptr<Value::Member[]> pending_;
    size_t pendingCount_ = 0;
    size_t pendingRoom_ = 0;

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
};

// Reads the text by the reader's rules without changing anything, stopping
// where the reader would: the first pass of Parse, so that bad text is
// reported even where the reader's target takes part of it.
class JsonChecker {
public:
    explicit JsonChecker(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool Check() { return CheckValue(); }
    size_t Position() const { return static_cast<size_t>(p_ - begin_); }
    char CharAtFailure() const { return Peek(); }

private:
    char Peek() const { return p_ < end_ ? *p_ : '\0'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void SkipSpace() { p_ = SkipJsonSpace(p_, end_); }

    bool Take(char c) {
        SkipSpace();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool Literal(std::string_view word) { return TakeJsonLiteral(p_, end_, word); }

    bool CheckValue() {
        SkipSpace();
        if (depth_ >= kMaxDepth) return false;
        ++depth_;
        bool ok = false;
        switch (Peek()) {
            case '"':
                ok = CheckString();
                break;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                ok = CheckNumber();
                break;
            case '[':
                ok = CheckArray();
                break;
            case 't':
                ok = Literal("true");
                break;
            case 'f':
                ok = Literal("false");
                break;
            case 'n':
                ok = Literal("null");
                break;
            case '{':
                ok = CheckObject();
                break;
            default:
                break;
        }
        --depth_;
        return ok;
    }

    // From the opening quote; stops where the reader stops.
    bool CheckString() {
        const char* p = p_ + 1;
        for (;;) {
            p = JsonReader::FindQuoteOrEscape(p, end_);
            if (p >= end_) break;
            if (*p++ == '"') {
                p_ = p;
                return true;
            }
            if (p >= end_) break;
            if (*p++ == 'u') {
                if (end_ - p < 4) break;
                p += 4;
            }
        }
        p_ = p;
        return false;
    }

    // A float fails only when the text holds no digit; an integer when it
    // has none before the point.
    bool CheckNumber() {
        const char* const start = p_;
        const char* p = start;
        if (*p == '-') ++p;
        size_t digits = 0;
        while (p < end_ && IsDigit(*p)) ++p, ++digits;
        const bool integer = digits != 0;
        bool isFloat = false;
        if (p < end_ && *p == '.') {
            isFloat = true;
            ++p;
            while (p < end_ && IsDigit(*p)) ++p, ++digits;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            ++p;
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            while (p < end_ && IsDigit(*p)) ++p;
        }
        p_ = p;
        if (static_cast<size_t>(p - start) > kMaxNumberText) return false;
        return isFloat ? digits != 0 : integer;
    }

    bool CheckArray() {
        ++p_;
        SkipSpace();
        if (Peek() == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!CheckValue()) return false;
            if (Take(',')) continue;
            return Take(']');
        }
    }

    bool CheckKey() {
        const char c = Peek();
        if (c == '"') return CheckString();
        if (c == '-' || IsDigit(c)) return CheckNumber();
        return false;
    }

    bool CheckObject() {
        ++p_;
        SkipSpace();
        if (Peek() == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!CheckKey() || !Take(':') || !CheckValue()) return false;
            if (Take(',')) continue;
            return Take('}');
        }
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
};

class JsonWriter {
public:
    static void Write(const Value& v, std::string& out) {
        switch (v.type_) {
            case ValueType::kNull:
                out += "null";
                break;
            case ValueType::kBool:
                out += v.bool_ ? "true" : "false";
                break;
            case ValueType::kInt:
                out += std::to_string(v.int_);
                break;
            case ValueType::kUInt:
                out += std::to_string(v.uint_);
                break;
            case ValueType::kFloat:
                out += Value::FormatFloat(Writable(v.float_));
                break;
            case ValueType::kString:
                WriteString(v.string_, out);
                break;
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
                for (size_t i = 0; i < v.Table().count; ++i) {
                    if (i != 0) out.push_back(',');
                    const Value::Member& m = v.Table().Members()[i];
                    // Number keys bare, as the dialect allows.
                    if (m.keyType == ValueType::kString) {
                        WriteString(m.text.View(), out);
                    } else {
                        out += m.text.View();
                    }
                    out.push_back(':');
                    Write(*m.value, out);
                }
                out.push_back('}');
                break;
        }
    }

private:
    // JSON has no infinity or NaN: a float set to one is written as the
    // nearest number the reader takes back.
    static float Writable(float f) {
        if (std::isnan(f)) return 0.0f;
        if (std::isinf(f)) return std::copysign(std::numeric_limits<float>::max(), f);
        return f;
    }

    static void WriteString(std::string_view s, std::string& out) {
        out.push_back('"');
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '/':
                    out += "\\/";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case 8:
                    out += "\\b";
                    break;
                case 9:
                    out += "\\t";
                    break;
                case 10:
                    out += "\\n";
                    break;
                case 12:
                    out += "\\f";
                    break;
                case 13:
                    out += "\\r";
                    break;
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

namespace {

void PrintParseFailure(char c, size_t position) {
    std::printf("JSON: Failed to parse %c at %d\n", c, static_cast<int>(position));
}

}  // namespace

// A checking pass, then the pass that reads into this value; each failing
// pass prints where it failed.
bool Value::Parse(std::string_view text) {
    JsonChecker checker(text);
    if (!checker.Check()) PrintParseFailure(checker.CharAtFailure(), checker.Position());
    JsonReader reader(text);
    if (reader.Read(*this)) return true;
    PrintParseFailure(reader.CharAtFailure(), reader.Position());
    return false;
}

std::string Value::ToJson() const {
    std::string out;
    JsonWriter::Write(*this, out);
    return out;
}

}  // namespace Orbwire
