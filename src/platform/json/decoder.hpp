#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/coding_path.hpp"
#include "platform/json/document.hpp"
#include "platform/json/result.hpp"

namespace json {

// The strict decoding rules: integers are signed 64-bit and exact, booleans are only true and
// false, strings are only strings, null is no value.
//
// Decoding walks the document once, front to back, and every value is read in full, so the
// whole text is checked even where nothing is decoded. A decoder is handed the Input of one
// value and reads it exactly once through the functions below; each returns false when the
// value did not decode (the error is kept with the Input) or the text is not JSON (decoding
// then stops and reports the syntax error). A record type T decodes through
// `static bool decode(Input&, T&)`, usually with an ObjectReader.
class Input;

const CodingPath& pathOf(const Input& input);

// Keeps `error` as this value's failure; returns false, for `return fail(...)`.
bool fail(Input& input, DecodingError error);

DecodingError keyNotFound(const CodingPath& path, std::string_view key);
DecodingError valueNotFound(const CodingPath& path, const char* expected);
DecodingError typeMismatch(const CodingPath& path, const char* expected, ValueType found);
DecodingError dataCorrupted(const CodingPath& path, std::string message);

[[nodiscard]] bool readInt64(Input& input, std::int64_t& out);
[[nodiscard]] bool readBool(Input& input, bool& out);
[[nodiscard]] bool readString(Input& input, std::string& out);
// Every member must hold a string; of repeated names the first stays.
[[nodiscard]] bool readStringMap(Input& input, std::map<std::string, std::string>& out);

// The type of the value, which stays to be read.
ValueType typeOf(Input& input);
// Reads the value if it is null.
bool readNull(Input& input);
// Reads the value without decoding it.
[[nodiscard]] bool skip(Input& input);

// Calls `element` on each element in order; after the first failure the rest are only checked.
using ElementReader = bool (*)(Input& element, void* context);
[[nodiscard]] bool readArray(Input& input, ElementReader element, void* context);

template <class F>
[[nodiscard]] bool readElements(Input& input, F&& element) {
    using Reader = std::remove_reference_t<F>;
    return readArray(
        input, [](Input& in, void* reader) -> bool { return (*static_cast<Reader*>(reader))(in); }, &element);
}

// A member name as its raw text is matched: a name shorter than 32 bytes with its closing quote,
// as little-endian words and the masks of the bytes they hold, so that the raw text matches in a
// few loads and compares. Longer names have no words and are compared byte by byte.
struct RawName {
    std::uint64_t word[4] = {0, 0, 0, 0};
    std::uint64_t mask[4] = {0, 0, 0, 0};
    // How many words hold the name: 2 or 4, or 0 for a long name.
    std::uint8_t words = 0;

    constexpr RawName() = default;
    // Matches no name: a name's raw text never starts with a zero byte.
    static constexpr RawName none() {
        RawName name;
        name.mask[0] = 0xFF;
        name.words = 2;
        return name;
    }
    constexpr explicit RawName(std::string_view key) {
        if (key.size() >= 32) return;
        words = key.size() < 16 ? 2 : 4;
        for (std::size_t i = 0; i <= key.size(); ++i) {
            const auto byte = static_cast<unsigned char>(i < key.size() ? key[i] : '"');
            word[i / 8] |= std::uint64_t{byte} << (8 * (i % 8));
            mask[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
        }
    }
};

// Says from an object's first member, an Int64, whether the object is to be decoded at all; when
// it is, `accept` has stored the member's value in the member, as the member's reader would.
struct ObjectGate {
    std::string_view key;
    bool (*accept)(std::int64_t value, void* member);
};

// A gate on a member of type T, which Accept stores.
template <class T, bool (*Accept)(std::int64_t, T&)>
constexpr ObjectGate gateOn(std::string_view key) {
    return ObjectGate{
        key, [](std::int64_t value, void* member) { return Accept(value, *static_cast<T*>(member)); }};
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// The type name an error message expects, in the phone's words.
template <class T>
constexpr const char* expectedName() {
    if constexpr (std::is_same_v<T, std::int64_t>)
        return "Int64";
    else if constexpr (std::is_same_v<T, bool>)
        return "Bool";
    else if constexpr (std::is_same_v<T, std::string>)
        return "String";
    else if constexpr (IsVector<T>::value)
        return "Array";
    else
        return "Dictionary";
}

template <class T>
[[nodiscard]] bool read(Input& input, T& out);

namespace detail {

template <class T>
bool readElement(Input& element, void* vector) {
    return read(element, static_cast<std::vector<T>*>(vector)->emplace_back());
}

// How an ObjectReader reads one member into its target; `custom` is a reader of the caller's.
using AnyReader = void (*)();
using MemberReader = bool (*)(Input&, void* target, AnyReader custom);

// The scalar members, which an ObjectReader reads in place when the value is plainly of the
// member's type; anything else (null, another type, a number that needs a closer look) goes
// through the member's reader.
enum class Scalar : std::uint8_t {
    none,
    int64,
    boolean,
    string,
    optionalInt64,
    optionalBool,
    optionalString,
    // An optional record (T::decode), decoded in place when the value is an object.
    optionalRecord
};

// The scalar members, read by the platform directly.
bool readInt64Member(Input&, void*, AnyReader);
bool readBoolMember(Input&, void*, AnyReader);
bool readStringMember(Input&, void*, AnyReader);
bool readOptionalInt64Member(Input&, void*, AnyReader);
bool readOptionalBoolMember(Input&, void*, AnyReader);
bool readOptionalStringMember(Input&, void*, AnyReader);

template <class T>
bool readMember(Input& input, void* target, AnyReader) {
    return read(input, *static_cast<T*>(target));
}
template <class T>
bool readMemberWith(Input& input, void* target, AnyReader custom) {
    return reinterpret_cast<bool (*)(Input&, T&)>(custom)(input, *static_cast<T*>(target));
}
template <class T>
bool readOptionalMember(Input& input, void* target, AnyReader) {
    if (readNull(input)) return true;
    T& out = static_cast<std::optional<T>*>(target)->emplace();
    // Not null, so a record goes straight to its members.
    if constexpr (requires { T::decode(input, out); })
        return T::decode(input, out);
    else
        return read(input, out);
}
// An optional record's value that is an object: no null to look for.
template <class T>
bool readPresentRecord(Input& input, void* target) {
    return T::decode(input, static_cast<std::optional<T>*>(target)->emplace());
}
template <class T>
bool readOptionalMemberWith(Input& input, void* target, AnyReader custom) {
    if (readNull(input)) return true;
    return reinterpret_cast<bool (*)(Input&, T&)>(custom)(input,
                                                          static_cast<std::optional<T>*>(target)->emplace());
}

template <class T>
constexpr MemberReader requiredReader() {
    if constexpr (std::is_same_v<T, std::int64_t>)
        return &readInt64Member;
    else if constexpr (std::is_same_v<T, bool>)
        return &readBoolMember;
    else if constexpr (std::is_same_v<T, std::string>)
        return &readStringMember;
    else
        return &readMember<T>;
}

template <class T>
constexpr Scalar requiredScalar() {
    if constexpr (std::is_same_v<T, std::int64_t>)
        return Scalar::int64;
    else if constexpr (std::is_same_v<T, bool>)
        return Scalar::boolean;
    else if constexpr (std::is_same_v<T, std::string>)
        return Scalar::string;
    else
        return Scalar::none;
}

template <class T>
constexpr Scalar optionalScalar() {
    if constexpr (std::is_same_v<T, std::int64_t>)
        return Scalar::optionalInt64;
    else if constexpr (std::is_same_v<T, bool>)
        return Scalar::optionalBool;
    else if constexpr (std::is_same_v<T, std::string>)
        return Scalar::optionalString;
    else if constexpr (requires(Input & input, T & out) { T::decode(input, out); })
        return Scalar::optionalRecord;
    else
        return Scalar::none;
}

// What an optional member's Scalar needs beside its reader.
template <class T>
constexpr AnyReader optionalCustom() {
    if constexpr (optionalScalar<T>() == Scalar::optionalRecord)
        return reinterpret_cast<AnyReader>(&readPresentRecord<T>);
    else
        return nullptr;
}

template <class T>
constexpr MemberReader optionalReader() {
    if constexpr (std::is_same_v<T, std::int64_t>)
        return &readOptionalInt64Member;
    else if constexpr (std::is_same_v<T, bool>)
        return &readOptionalBoolMember;
    else if constexpr (std::is_same_v<T, std::string>)
        return &readOptionalStringMember;
    else
        return &readOptionalMember<T>;
}

}  // namespace detail

template <class T>
bool read(Input& input, T& out) {
    if constexpr (std::is_same_v<T, std::int64_t>)
        return readInt64(input, out);
    else if constexpr (std::is_same_v<T, bool>)
        return readBool(input, out);
    else if constexpr (std::is_same_v<T, std::string>)
        return readString(input, out);
    else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>)
        return readStringMap(input, out);
    else if constexpr (IsVector<T>::value)
        return readArray(input, &detail::readElement<typename T::value_type>, &out);
    else {
        if (readNull(input)) return fail(input, valueNotFound(pathOf(input), expectedName<T>()));
        if constexpr (requires { T::decode(input, out); }) return T::decode(input, out);
        // Types that cannot carry a static member (enumerations) provide decodeJson, found by ADL.
        else
            return decodeJson(std::type_identity<T>{}, input, out);
    }
}

class SchemaBuilder;

// A member read by a reader of its own, with the schema of what that reader accepts (schema.hpp).
template <class T>
struct CustomCoding {
    bool (*read)(Input&, T&);
    void (*schema)(SchemaBuilder&);
};

// Reads the members of one object by name, in one pass over the document's order: each declared
// member is decoded from its first occurrence, everything else is only checked. The failure
// kept is the first in declaration order, a missing required member counting where it is
// declared, so it is the same whatever the document's order.
class ObjectReader {
  public:
    static constexpr std::size_t maxMembers = 16;

    explicit ObjectReader(Input& input) : input_(&input) {}
    ObjectReader(const ObjectReader&) = delete;
    ObjectReader& operator=(const ObjectReader&) = delete;

    template <class T>
    void required(std::string_view key, T& target) {
        add(key, &target, detail::requiredReader<T>(), nullptr, detail::requiredScalar<T>(), true);
    }
    // With a reader of the caller's own for this member.
    template <class T>
    void required(std::string_view key, T& target, bool (*reader)(Input&, T&)) {
        add(key, &target, &detail::readMemberWith<T>, reinterpret_cast<detail::AnyReader>(reader),
            detail::Scalar::none, true);
    }

    // A missing member and null both leave `target` empty.
    template <class T>
    void optional(std::string_view key, std::optional<T>& target) {
        add(key, &target, detail::optionalReader<T>(), detail::optionalCustom<T>(),
            detail::optionalScalar<T>(), false);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& target, bool (*reader)(Input&, T&)) {
        add(key, &target, &detail::readOptionalMemberWith<T>, reinterpret_cast<detail::AnyReader>(reader),
            detail::Scalar::none, false);
    }

    // The same with the member's description, which only the schema uses (schema.hpp).
    template <class T>
    void required(std::string_view key, T& target, const char*) {
        required(key, target);
    }
    template <class T>
    void required(std::string_view key, T& target, const CustomCoding<T>& coding, const char*) {
        required(key, target, coding.read);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& target, const char*) {
        optional(key, target);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& target, const CustomCoding<T>& coding,
                  const char*) {
        optional(key, target, coding.read);
    }

    // Reads the object, null and other types failing as a Dictionary would.
    [[nodiscard]] bool read() { return readMembers<false>(*input_, table_, 0, nullptr, nullptr); }

    // Reads a record by the member table of its type, which is built once from T::members.
    template <class T>
    [[nodiscard]] static bool readRecord(Input& input, T& out) {
        return readMembers<false>(input, tableOf<T>(), reinterpret_cast<std::uintptr_t>(&out), nullptr,
                                  nullptr);
    }
    template <auto Append, class T>
    [[nodiscard]] static bool readRecordsIf(Input& input, std::vector<T>& out, const ObjectGate& gate) {
        return readGatedElements(
            input, gatedTableOf<T>(gate), &out,
            [](void* vector) -> void* { return &Append(*static_cast<std::vector<T>*>(vector)); },
            [](void* vector) { static_cast<std::vector<T>*>(vector)->pop_back(); }, gate);
    }

    using AnyReader = detail::AnyReader;
    using Reader = detail::MemberReader;
    // Two cache lines: a power-of-two size makes finding a member a shift.
    struct alignas(64) Member {
        std::string_view key;
        // The target's address, or in a record type's table its offset in the record.
        std::uintptr_t target = 0;
        Reader read = nullptr;
        AnyReader custom = nullptr;
        detail::Scalar scalar = detail::Scalar::none;
        bool required = false;
        RawName raw = RawName::none();
    };

  private:
    struct Table {
        // One past the members stands one that matches no name.
        std::array<Member, maxMembers + 1> members;
        std::size_t count = 0;
        std::uint32_t required = 0;  // one bit per required member
    };
    static_assert(maxMembers < 32, "members are counted in the bits of a word");

    // Collects a table without reading.
    ObjectReader() = default;

    template <class T>
    static const Table& tableOf() {
        // Built on a scratch record: each member's address in it gives the member's offset.
        static const Table table = [] {
            T scratch{};
            ObjectReader collect;
            T::members(collect, scratch);
            const auto base = reinterpret_cast<std::uintptr_t>(&scratch);
            for (std::size_t i = 0; i < collect.table_.count; ++i) {
                Member& member = collect.table_.members[i];
                // A member list that binds anything but the record's own fields cannot be shared.
                if (member.target < base || member.target >= base + sizeof(T)) std::abort();
                member.target -= base;
            }
            return collect.table_;
        }();
        return table;
    }

    template <class T>
    static const Table& gatedTableOf(const ObjectGate& gate) {
        const Table& table = tableOf<T>();
        // The gate must come first in declaration order, so that its failure comes before all others.
        static const bool gateFirst =
            table.count > 0 && table.members[0].required && table.members[0].key == gate.key;
        if (!gateFirst) std::abort();
        return table;
    }

    [[nodiscard]] static bool readGated(Input& input, const Table& table, std::uintptr_t base,
                                        const ObjectGate& gate, bool& declined);
    [[nodiscard]] static bool readGatedElements(Input& input, const Table& table, void* vector,
                                                void* (*append)(void* vector), void (*drop)(void* vector),
                                                const ObjectGate& gate);
    template <bool Gated>
    [[nodiscard]] static bool readMembers(Input& input, const Table& table, std::uintptr_t base,
                                          const ObjectGate* gate, bool* declined);

    void add(std::string_view key, void* target, Reader reader, AnyReader custom, detail::Scalar scalar,
             bool required) {
        // A record with more members needs a larger reader, not a silent loss.
        if (table_.count == maxMembers) std::abort();
        // Members are found by name: a name declared twice is a fault of the record.
        for (std::size_t i = 0; i < table_.count; ++i)
            if (table_.members[i].key == key) std::abort();
        Member& member = table_.members[table_.count++];
        member.key = key;
        member.target = reinterpret_cast<std::uintptr_t>(target);
        member.read = reader;
        member.custom = custom;
        member.scalar = scalar;
        member.required = required;
        if (required) table_.required |= std::uint32_t{1} << (table_.count - 1);
        member.raw = RawName(key);
    }

    Input* input_ = nullptr;
    Table table_;
};

// Decodes a record by the member list it shares with its schema (schema.hpp).
template <class T>
[[nodiscard]] bool decodeMembers(Input& input, T& out) {
    return ObjectReader::readRecord(input, out);
}

// An array of objects that may not be T's at all: each element's first member, T's first, a
// required one named gate.key, is read as an Int64 before any other member counts (missing,
// null or not an Int64, it fails as an Int64 member would) and handed to gate.accept. When that
// refuses it, nothing of the element is decoded, it is only checked to its end, and it is
// passed over. Each element is decoded into the element that Append(out) adds, a T&, which is
// removed again when it is passed over. After the first failure the rest are only checked.
template <auto Append, class T>
[[nodiscard]] bool decodeElementsIf(Input& input, std::vector<T>& out, const ObjectGate& gate) {
    return ObjectReader::readRecordsIf<Append>(input, out, gate);
}

// Decodes one JSON text with `root`, which reads the root value into `target`. Syntax errors
// anywhere in the text come before any decoding error.
[[nodiscard]] bool decodeText(std::string_view bytes, bool (*root)(Input&, void*), void* target,
                              DecodingError& error);

// Parses one JSON text and decodes it as T.
template <class T>
Result<T> decode(std::string_view bytes) {
    Result<T> result(std::in_place);
    DecodingError error;
    auto root = [](Input& input, void* target) -> bool { return read(input, *static_cast<T*>(target)); };
    if (!decodeText(bytes, root, &result.value(), error)) result.fail(std::move(error));
    return result;
}

}  // namespace json
