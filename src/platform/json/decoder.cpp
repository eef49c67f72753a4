#include "platform/json/decoder.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/json/integer_literal.hpp"
#include "platform/json/ondemand_check.hpp"
#include "platform/json/syntax_checker.hpp"

namespace json {

namespace od = simdjson::ondemand;
using ondemand::check;

namespace {

// What one decodeText call shares: the first syntax error ends the whole reading; the last
// decoding failure waits for the parent of the value that failed to take it.
struct Reading {
    simdjson::error_code syntax = simdjson::SUCCESS;
    std::optional<DecodingError> failure;

    DecodingError take() {
        // A reader returned false without saying why: the reader is wrong, not the document.
        if (!failure) std::abort();
        DecodingError error = std::move(*failure);
        failure.reset();
        return error;
    }
};

}  // namespace

class Input {
  public:
    // The value stays where On-Demand put it: copying it stalls on the stores just made.
    Input(od::value& value, const CodingPath& path, Reading& reading, std::size_t depth)
        : value_(value), path_(path), reading_(reading), depth_(depth) {}

    od::value& value_;
    const CodingPath& path_;
    Reading& reading_;
    std::size_t depth_;
    od::object object_;

    bool broken() const { return reading_.syntax != simdjson::SUCCESS; }
    bool syntax(simdjson::error_code e) {
        reading_.syntax = e;
        return false;
    }
};

namespace {

bool failWithType(Input& input, const char* expected, od::json_type type) {
    // The value is read all the same: a syntax error inside it comes first.
    if (auto e = check(input.value_, input.depth_)) return input.syntax(e);
    return fail(input, typeMismatch(input.path_, expected, ondemand::valueType(type)));
}

// Reads a null value, which the caller found by its type.
bool failWithNull(Input& input, const char* expected) {
    if (auto e = ondemand::nullToken(input.value_)) return input.syntax(e);
    return fail(input, valueNotFound(input.path_, expected));
}

bool readType(Input& input, od::json_type& type) {
    if (input.broken()) return false;
    if (auto e = input.value_.type().get(type)) return input.syntax(e);
    return true;
}

// What is not an object within the depth limit: why it does not open.
[[gnu::noinline]] od::object* openOtherObject(Input& input) {
    od::json_type type;
    if (!readType(input, type)) return nullptr;
    if (type == od::json_type::null) {
        failWithNull(input, "Dictionary");
        return nullptr;
    }
    if (type != od::json_type::object) {
        failWithType(input, "Dictionary", type);
        return nullptr;
    }
    if (input.depth_ + 1 > Document::maxDepth) {
        input.syntax(simdjson::DEPTH_ERROR);
        return nullptr;
    }
    if (auto e = input.value_.get_object().get(input.object_)) {
        input.syntax(e);
        return nullptr;
    }
    return &input.object_;
}

// Opens the value as an object: the checks of a record's first step.
[[gnu::always_inline]] inline od::object* openObject(Input& input) {
    if (input.broken()) return nullptr;
    // An object within the depth limit opens at once; get_object leaves anything else unread.
    if (input.depth_ + 1 <= Document::maxDepth &&
        input.value_.get_object().get(input.object_) == simdjson::SUCCESS)
        return &input.object_;
    return openOtherObject(input);
}

std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// How many of the word's bytes, from the first in the text, are ASCII digits.
unsigned leadingDigits(std::uint64_t word) {
    // Each byte becomes zero exactly when it is a digit.
    std::uint64_t x =
        ((word & 0xF0F0F0F0F0F0F0F0) | (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ^
        0x3333333333333333;
    std::uint64_t nonZero = (((x & 0x7F7F7F7F7F7F7F7F) + 0x7F7F7F7F7F7F7F7F) | x) & 0x8080808080808080;
    return nonZero == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(nonZero)) / 8;
}

// The value of the first `n` (1 to 8) digits of the word, the first the most significant.
std::uint64_t digitsValue(std::uint64_t word, unsigned n) {
    word <<= 8 * (8 - n);  // leading zero bytes read as zeros
    word = (word & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
    word = (word & 0x00FF00FF00FF00FF) * 6553601 >> 16;
    return (word & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
}

bool endsNumber(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case ',':
        case ']':
        case '}':
            return true;
        default:
            return false;
    }
}

// Nearly every integer is written plainly with at most 16 digits: it converts at once, and
// anything else (fractions, exponents, bad literals) takes the general path. `p` is the start
// of a number token in the padded text, so reading ahead is safe.
[[gnu::always_inline]] inline bool plainInteger(const char* p, std::int64_t& out) {
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    const std::uint64_t word = load8(p);
    const unsigned n = leadingDigits(word);
    if (n == 0 || (n > 1 && *p == '0')) return false;
    std::uint64_t value = digitsValue(word, n);
    const char* end = p + n;
    if (n == 8) {
        const std::uint64_t next = load8(end);
        const unsigned more = leadingDigits(next);
        if (more == 8) return false;
        if (more > 0) {
            static constexpr std::uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
            value = value * scale[more] + digitsValue(next, more);
            end += more;
        }
    }
    if (!endsNumber(*end)) return false;
    out = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return true;
}

// A plain integer of at most 18 digits, which cannot overflow, followed by the end of its
// token; anything else is left to the general path. `p` is the start of a value's token.
[[gnu::always_inline]] inline bool shortInteger(const char* p, std::int64_t& out) {
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t value = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (value > 9) return false;
    const char* end = p + 1;
    for (unsigned digit; (digit = static_cast<unsigned char>(*end) - unsigned{'0'}) <= 9; ++end)
        value = value * 10 + digit;
    const auto length = end - p;
    if (length > 18 || (length > 1 && *p == '0') || !endsNumber(*end)) return false;
    out = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return true;
}

// The raw name (from just after its opening quote) is exactly `name`, which holds no escape.
// The padding after the text keeps a short name's comparison inside the buffer.
bool rawNameIs(const char* raw, std::string_view name) {
    return name.size() < simdjson::SIMDJSON_PADDING && std::memcmp(raw, name.data(), name.size()) == 0 &&
           raw[name.size()] == '"';
}

static_assert(simdjson::SIMDJSON_PADDING >= 32, "a name is read as up to four words");

// The raw name (from just after its opening quote), whose first sixteen bytes are `first` and
// `second`, is exactly `key`, which `name` describes. The padding after the text keeps the loads
// inside the buffer.
[[gnu::always_inline]] inline bool rawNameMatches(const char* raw, std::uint64_t first, std::uint64_t second,
                                                  const std::string_view& key, const RawName& name) {
    // A long name has no masks, so it passes this step.
    if ((((first ^ name.word[0]) & name.mask[0]) | ((second ^ name.word[1]) & name.mask[1])) != 0)
        return false;
    if (name.words == 2) return true;
    if (name.words == 4)
        return (((load8(raw + 16) ^ name.word[2]) & name.mask[2]) |
                ((load8(raw + 24) ^ name.word[3]) & name.mask[3])) == 0;
    return rawNameIs(raw, key);
}

}  // namespace

const CodingPath& pathOf(const Input& input) {
    return input.path_;
}

bool fail(Input& input, DecodingError error) {
    input.reading_.failure = std::move(error);
    return false;
}

DecodingError keyNotFound(const CodingPath& path, std::string_view key) {
    return DecodingError{DecodingErrorKind::keyNotFound, path.key(key).str(),
                         "No value associated with key \"" + std::string(key) + "\".", 0, 0};
}

DecodingError valueNotFound(const CodingPath& path, const char* expected) {
    return DecodingError{DecodingErrorKind::valueNotFound, path.str(),
                         std::string("Expected ") + expected + " value but found null instead.", 0, 0};
}

DecodingError typeMismatch(const CodingPath& path, const char* expected, ValueType found) {
    return DecodingError{
        DecodingErrorKind::typeMismatch, path.str(),
        std::string("Expected to decode ") + expected + " but found " + toString(found) + " instead.", 0, 0};
}

DecodingError dataCorrupted(const CodingPath& path, std::string message) {
    return DecodingError{DecodingErrorKind::dataCorrupted, path.str(), std::move(message), 0, 0};
}

namespace {

// The scalar readers, given the value's type, which each member reader looks at only once.
bool readInt64As(Input& input, od::json_type type, std::int64_t& out) {
    if (type == od::json_type::null) return failWithNull(input, "Int64");
    if (type != od::json_type::number) return failWithType(input, "Int64", type);
    std::string_view token = ondemand::trimmed(input.value_.raw_json_token());
    if (!isNumberLiteral(token)) return input.syntax(simdjson::NUMBER_ERROR);
    auto exact = exactInt64(token);
    if (!exact) {
        return fail(input, dataCorrupted(input.path_, "Parsed JSON number <" + std::string(token) +
                                                          "> does not fit in Int64."));
    }
    out = *exact;
    return true;
}

bool readBoolAs(Input& input, od::json_type type, bool& out) {
    if (type == od::json_type::null) return failWithNull(input, "Bool");
    if (type != od::json_type::boolean) return failWithType(input, "Bool", type);
    if (auto e = ondemand::booleanToken(input.value_, out)) return input.syntax(e);
    return true;
}

bool readStringAs(Input& input, od::json_type type, std::string& out) {
    if (type == od::json_type::null) return failWithNull(input, "String");
    if (type != od::json_type::string) return failWithType(input, "String", type);
    std::string_view text;
    if (auto e = ondemand::stringText(input.value_, text)) return input.syntax(e);
    out.assign(text);
    return true;
}

template <class T, bool (*ReadAs)(Input&, od::json_type, T&)>
bool readScalar(Input& input, T& out) {
    od::json_type type;
    if (!readType(input, type)) return false;
    return ReadAs(input, type, out);
}

template <class T, bool (*ReadAs)(Input&, od::json_type, T&)>
bool readOptionalScalar(Input& input, std::optional<T>& out) {
    od::json_type type;
    if (!readType(input, type)) return false;
    if (type == od::json_type::null) {
        if (auto e = ondemand::nullToken(input.value_)) return input.syntax(e);
        return true;
    }
    return ReadAs(input, type, out.emplace());
}

}  // namespace

bool readInt64(Input& input, std::int64_t& out) {
    if (input.broken()) return false;
    // A plain integer (nearly all of them) shows its type by itself.
    if (plainInteger(input.value_.raw_json_token().data(), out)) return true;
    return readScalar<std::int64_t, readInt64As>(input, out);
}

bool readBool(Input& input, bool& out) {
    return readScalar<bool, readBoolAs>(input, out);
}
bool readString(Input& input, std::string& out) {
    return readScalar<std::string, readStringAs>(input, out);
}

namespace detail {

bool readInt64Member(Input& input, void* target, AnyReader) {
    return readInt64(input, *static_cast<std::int64_t*>(target));
}
bool readBoolMember(Input& input, void* target, AnyReader) {
    return readBool(input, *static_cast<bool*>(target));
}
bool readStringMember(Input& input, void* target, AnyReader) {
    return readString(input, *static_cast<std::string*>(target));
}

bool readOptionalInt64Member(Input& input, void* target, AnyReader) {
    auto& out = *static_cast<std::optional<std::int64_t>*>(target);
    if (input.broken()) return false;
    if (std::int64_t value = 0; plainInteger(input.value_.raw_json_token().data(), value)) {
        out = value;
        return true;
    }
    return readOptionalScalar<std::int64_t, readInt64As>(input, out);
}
bool readOptionalBoolMember(Input& input, void* target, AnyReader) {
    return readOptionalScalar<bool, readBoolAs>(input, *static_cast<std::optional<bool>*>(target));
}
bool readOptionalStringMember(Input& input, void* target, AnyReader) {
    return readOptionalScalar<std::string, readStringAs>(input,
                                                         *static_cast<std::optional<std::string>*>(target));
}

}  // namespace detail

bool readStringMap(Input& input, std::map<std::string, std::string>& out) {
    od::object* object = openObject(input);
    if (object == nullptr) return false;
    bool failed = false;
    for (auto member : *object) {
        if (auto e = member.error()) return input.syntax(e);
        od::field& field = member.value_unsafe();
        std::string_view key;
        if (auto e = ondemand::memberName(field, key)) return input.syntax(e);
        if (failed) {
            if (auto e = check(field.value(), input.depth_ + 1)) return input.syntax(e);
            continue;
        }
        // Repeated names are decoded too; the first one's text stays.
        CodingPath at = input.path_.key(key);
        Input child(field.value(), at, input.reading_, input.depth_ + 1);
        std::string text;
        if (!readString(child, text)) {
            // The failure stays in reading_ for the parent.
            if (input.broken()) return false;
            failed = true;
            continue;
        }
        out.emplace(std::string(key), std::move(text));
    }
    return !failed;
}

ValueType typeOf(Input& input) {
    od::json_type type;
    if (!readType(input, type)) return ValueType::null;
    return ondemand::valueType(type);
}

bool readNull(Input& input) {
    od::json_type type;
    if (!readType(input, type) || type != od::json_type::null) return false;
    // A malformed null is no null: the reading stops with the syntax error.
    if (auto e = ondemand::nullToken(input.value_)) return input.syntax(e);
    return true;
}

bool skip(Input& input) {
    if (input.broken()) return false;
    if (auto e = check(input.value_, input.depth_)) return input.syntax(e);
    return true;
}

namespace {

// Opens the value as an array, failing as an Array would.
bool openArray(Input& input, od::array& array) {
    od::json_type type;
    if (!readType(input, type)) return false;
    if (type == od::json_type::null) return failWithNull(input, "Array");
    if (type != od::json_type::array) return failWithType(input, "Array", type);
    if (input.depth_ + 1 > Document::maxDepth) return input.syntax(simdjson::DEPTH_ERROR);
    if (auto e = input.value_.get_array().get(array)) return input.syntax(e);
    return true;
}

// Reads each element of the array with `read`, which is handed the element's input and says whether it
// was read; after a failure the rest is only checked, so the first failure is the one reported.
template <class Read>
[[gnu::always_inline]] inline bool forEachElement(Input& input, Read&& read) {
    od::array array;
    if (!openArray(input, array)) return false;
    bool failed = false;
    std::size_t index = 0;
    for (auto slot : array) {
        if (auto e = slot.error()) return input.syntax(e);
        od::value& value = slot.value_unsafe();
        if (failed) {
            if (auto e = check(value, input.depth_ + 1)) return input.syntax(e);
            continue;
        }
        CodingPath at = input.path_.index(index++);
        Input child(value, at, input.reading_, input.depth_ + 1);
        if (!read(child)) {
            if (input.broken()) return false;
            failed = true;
        }
    }
    return !failed;
}

}  // namespace

bool readArray(Input& input, ElementReader element, void* context) {
    return forEachElement(input, [&](Input& child) { return element(child, context); });
}

namespace {

// Reads a scalar member in place when its value is plainly of the member's type, which is what
// the member's reader would decode it to; false leaves the value unread for that reader.
[[gnu::always_inline]] inline bool readPlainScalar(od::value& value, detail::Scalar scalar, void* target) {
    // Most members are integers, read straight from the token; the object's iterator steps over
    // it as over any value left unread.
    if (scalar == detail::Scalar::int64)
        return shortInteger(value.raw_json_token().data(), *static_cast<std::int64_t*>(target));
    switch (scalar) {
        case detail::Scalar::none:
        case detail::Scalar::optionalRecord:
            return false;
        case detail::Scalar::int64:
        case detail::Scalar::optionalInt64: {
            std::int64_t number = 0;
            if (!shortInteger(value.raw_json_token().data(), number)) return false;
            if (scalar == detail::Scalar::int64)
                *static_cast<std::int64_t*>(target) = number;
            else
                *static_cast<std::optional<std::int64_t>*>(target) = number;
            return true;
        }
        case detail::Scalar::boolean:
        case detail::Scalar::optionalBool: {
            bool flag = false;
            if (value.get_bool().get(flag) != simdjson::SUCCESS) return false;
            if (scalar == detail::Scalar::boolean)
                *static_cast<bool*>(target) = flag;
            else
                *static_cast<std::optional<bool>*>(target) = flag;
            return true;
        }
        case detail::Scalar::string:
        case detail::Scalar::optionalString: {
            const char* token = value.raw_json_token().data();
            std::string_view text;
            if (*token != '"' || !ondemand::plainString(token + 1, text)) return false;
            od::raw_json_string raw;
            if (value.get_raw_json_string().get(raw) != simdjson::SUCCESS) return false;
            if (scalar == detail::Scalar::string)
                static_cast<std::string*>(target)->assign(text);
            else
                static_cast<std::optional<std::string>*>(target)->emplace(text);
            return true;
        }
    }
    return false;
}

// Reads the gate member's value as an Int64, failing as an Int64 member would; `declined` when
// the gate refuses it, which otherwise stores it.
bool readGate(Input& input, od::value& value, std::string_view key, const ObjectGate& gate, void* target,
              bool& declined) {
    std::int64_t number = 0;
    if (!shortInteger(value.raw_json_token().data(), number)) {
        CodingPath path = input.path_.key(key);
        Input child(value, path, input.reading_, input.depth_ + 1);
        od::json_type type;
        if (!readType(child, type)) return false;
        if (type == od::json_type::null) return failWithNull(child, "Int64");
        if (type != od::json_type::number) return failWithType(child, "Int64", type);
        if (!readInt64(child, number)) return false;
    }
    declined = !gate.accept(number, target);
    return true;
}

}  // namespace

namespace {

// The member a raw name that is not the expected one names, or `count`; a name with escapes is
// unescaped and compared.
[[gnu::noinline]] simdjson::error_code lookUpMember(od::field& field, const char* raw, std::uint64_t first,
                                                    std::uint64_t second, const ObjectReader::Member* members,
                                                    std::size_t count, std::size_t next, std::size_t& found) {
    // Names are unique, so the search may start where a skipped optional member would put it.
    for (std::size_t k = next; k < count; ++k) {
        if (rawNameMatches(raw, first, second, members[k].key, members[k].raw)) {
            found = k;
            return simdjson::SUCCESS;
        }
    }
    for (std::size_t k = 0; k < next && k < count; ++k) {
        if (rawNameMatches(raw, first, second, members[k].key, members[k].raw)) {
            found = k;
            return simdjson::SUCCESS;
        }
    }
    found = count;
    // Not written plainly: the name may still be a member's with escapes in it.
    std::string_view key;
    if (auto e = ondemand::memberName(field, key)) return e;
    for (std::size_t k = 0; k < count; ++k) {
        if (members[k].key == key) {
            found = k;
            break;
        }
    }
    return simdjson::SUCCESS;
}

// Everything but a plain scalar, errors included, goes through the member's reader, which is
// where the member's path is first needed.
[[gnu::noinline]] bool readThroughReader(Input& input, od::value& value, const ObjectReader::Member& member,
                                         void* target) {
    CodingPath path = input.path_.key(member.key);
    Input child(value, path, input.reading_, input.depth_ + 1);
    // An optional record that is an object needs no look for null.
    if (member.scalar == detail::Scalar::optionalRecord && *value.raw_json_token().data() == '{')
        return reinterpret_cast<bool (*)(Input&, void*)>(member.custom)(child, target);
    return member.read(child, target, member.custom);
}

}  // namespace

template <bool Gated>
bool ObjectReader::readMembers(Input& input, const Table& table, std::uintptr_t base, const ObjectGate* gate,
                               bool* declined) {
    od::object* object = openObject(input);
    if (object == nullptr) return false;
    const std::size_t count = table.count;
    const Member* const members = table.members.data();
    // The failure kept so far waits in reading_: only members declared before it are decoded
    // afterwards, and any failure of theirs replaces it.
    std::size_t failedAt = count;
    // The members still to be decoded: unseen, and declared before the failure kept.
    std::uint32_t open = (std::uint32_t{1} << count) - 1;
    // Records are usually written in declaration order: try first the member after the last match
    // (past the last member stands one that matches no name).
    std::size_t next = 0;
    od::object_iterator at;
    od::object_iterator end;
    if (auto e = object->begin().get(at)) return input.syntax(e);
    for (; at != end; ++at) {
        auto slot = *at;
        if (auto e = slot.error()) return input.syntax(e);
        od::field& field = slot.value_unsafe();
        const char* raw = field.key().raw();
        const std::uint64_t first = load8(raw);
        const std::uint64_t second = load8(raw + 8);
        std::size_t found = next;
        const Member* member = members + next;
        if (!rawNameMatches(raw, first, second, member->key, member->raw)) {
            if (auto e = lookUpMember(field, raw, first, second, members, count, next, found))
                return input.syntax(e);
            member = members + found;
        }
        // Unknown names, repeats, and members after a failure that comes first are only checked.
        const std::uint32_t bit = std::uint32_t{1} << found;
        if ((open & bit) == 0) {
            if (auto e = check(field.value(), input.depth_ + 1)) return input.syntax(e);
            continue;
        }
        open &= ~bit;
        next = found + 1;
        void* target = reinterpret_cast<void*>(base + member->target);
        od::value& value = field.value();
        if constexpr (Gated) {
            // The gate is the first member, so that its failure comes before all others.
            if (found == 0) {
                bool refused = false;
                if (!readGate(input, value, member->key, *gate, target, refused)) {
                    if (input.broken()) return false;
                    failedAt = found;
                    open = 0;
                } else if (refused) {
                    // Nothing more of the object is decoded, and what was is of no account.
                    *declined = true;
                    failedAt = 0;
                    open = 0;
                    input.reading_.failure.reset();
                }
                continue;
            }
        }
        if (readPlainScalar(value, member->scalar, target)) continue;
        if (!readThroughReader(input, value, *member, target)) {
            if (input.broken()) return false;
            failedAt = found;
            open &= bit - 1;
        }
    }
    if constexpr (Gated) {
        if (*declined) return true;
    }
    // Only a missing member declared before the failure kept comes first: those are the open ones.
    if (const std::uint32_t missing = table.required & open)
        return fail(input, keyNotFound(input.path_, members[__builtin_ctz(missing)].key));
    return failedAt == count;
}

template bool ObjectReader::readMembers<false>(Input&, const Table&, std::uintptr_t, const ObjectGate*,
                                               bool*);

inline bool ObjectReader::readGated(Input& input, const Table& table, std::uintptr_t base,
                                    const ObjectGate& gate, bool& declined) {
    declined = false;
    if (!input.reading_.failure) return readMembers<true>(input, table, base, &gate, &declined);
    // A failure kept by an enclosing object must survive what a declined object decoded before
    // it was declined, so the object starts with none of its own.
    std::optional<DecodingError> enclosing;
    enclosing.swap(input.reading_.failure);
    if (!readMembers<true>(input, table, base, &gate, &declined)) return false;
    input.reading_.failure = std::move(enclosing);
    return true;
}

bool ObjectReader::readGatedElements(Input& input, const Table& table, void* vector,
                                     void* (*append)(void* vector), void (*drop)(void* vector),
                                     const ObjectGate& gate) {
    return forEachElement(input, [&](Input& child) {
        void* element = append(vector);
        bool declined = false;
        if (!readGated(child, table, reinterpret_cast<std::uintptr_t>(element), gate, declined)) return false;
        if (declined) drop(vector);
        return true;
    });
}

namespace {

// One parser and one padded copy of the text per thread, kept between calls; a decoder that
// decoded another text from inside a read gets its own.
struct Workspace {
    od::parser parser;
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    bool busy = false;

    // Texts above this size get a buffer of their own, so that one huge text is not kept.
    static constexpr std::size_t keptCapacity = std::size_t{1} << 16;

    char* padded(std::string_view text, std::unique_ptr<char[]>& own) {
        std::size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
        char* out = nullptr;
        if (needed <= keptCapacity) {
            if (capacity < needed) {
                buffer.reset(new char[keptCapacity]);
                capacity = keptCapacity;
            }
            out = buffer.get();
        } else {
            own.reset(new char[needed]);
            out = own.get();
        }
        std::memcpy(out, text.data(), text.size());
        std::memset(out + text.size(), 0, simdjson::SIMDJSON_PADDING);
        return out;
    }
};

}  // namespace

bool decodeText(std::string_view bytes, bool (*root)(Input&, void*), void* target, DecodingError& error) {
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
    auto syntaxError = [&](const char* fallback) {
        error = syntaxErrorIn(bytes, Document::maxDepth, fallback);
        return false;
    };
    if (bytes.size() > 0xFFFFFFF0u) return syntaxError("document too large");

    thread_local Workspace kept;
    std::unique_ptr<Workspace> spare;
    Workspace& workspace = kept.busy ? *(spare = std::make_unique<Workspace>()) : kept;
    workspace.busy = true;
    struct Release {
        Workspace& workspace;
        ~Release() { workspace.busy = false; }
    } release{workspace};

    // A lone scalar is never a record, so the plain scanner may judge it (it is short); it is
    // then read as the only element of an array, since On-Demand hands out no scalar root.
    std::string wrapped;
    std::string_view text = bytes;
    std::size_t first = 0;
    while (first < bytes.size() && ondemand::isJsonSpace(bytes[first])) ++first;
    bool scalarRoot = first == bytes.size() || (bytes[first] != '{' && bytes[first] != '[');
    if (scalarRoot) {
        SyntaxProblem problem = findSyntaxProblem(bytes, Document::maxDepth);
        if (problem.found) return syntaxError(problem.message.c_str());
        wrapped.reserve(bytes.size() + 2);
        wrapped.append("[").append(bytes).append("]");
        text = wrapped;
    }

    std::unique_ptr<char[]> own;
    char* padded = workspace.padded(text, own);
    od::document document;
    if (auto e = workspace.parser.iterate(padded, text.size(), text.size() + simdjson::SIMDJSON_PADDING)
                     .get(document))
        return syntaxError(simdjson::error_message(e));

    Reading reading;
    od::value value;
    if (auto e = document.get_value().get(value)) return syntaxError(simdjson::error_message(e));
    CodingPath path = CodingPath::root();
    std::optional<Input> input;
    od::array array;
    if (scalarRoot) {
        if (auto e = value.get_array().get(array)) return syntaxError(simdjson::error_message(e));
        for (auto element : array) {
            if (auto e = element.error()) return syntaxError(simdjson::error_message(e));
            od::value& scalar = element.value_unsafe();
            input.emplace(scalar, path, reading, 0);
            bool ok = root(*input, target);
            if (reading.syntax) return syntaxError(simdjson::error_message(reading.syntax));
            if (!ok) {
                error = reading.take();
                return false;
            }
        }
        return true;
    }
    input.emplace(value, path, reading, 0);
    bool ok = root(*input, target);
    if (reading.syntax) return syntaxError(simdjson::error_message(reading.syntax));
    // After the root value the iterator must have run off the end of the text.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return syntaxError(simdjson::error_message(simdjson::TRAILING_CONTENT));
    if (!ok) {
        error = reading.take();
        return false;
    }
    return true;
}

}  // namespace json
