#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/decoder.hpp"
#include "platform/json/document.hpp"

namespace json {

// A member that a record's member list does not name: the decoder passes over it.
struct UnknownMember {
    std::string path;                // "items[0].rankPsuh"
    std::vector<std::string> known;  // the names the record declares, in declaration order
};

// Collects the member names of a record from T::members, the list that also decodes it and
// writes its schema, with how to look further into each member's value.
class KnownMembers {
  public:
    using Walk = void (*)(const Value&, const std::string& path, std::vector<UnknownMember>& out);
    struct Entry {
        std::string_view key;
        Walk walk;
    };

    template <class T>
    void required(std::string_view key, T&, const char*) {
        add<T>(key);
    }
    template <class T>
    void required(std::string_view key, T&, const CustomCoding<T>&, const char*) {
        add<T>(key);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>&, const char*) {
        add<T>(key);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>&, const CustomCoding<T>&, const char*) {
        add<T>(key);
    }

    template <class T>
    static void walk(const Value& value, const std::string& path, std::vector<UnknownMember>& out);

    template <class T>
    static const std::vector<Entry>& of() {
        static const std::vector<Entry> entries = [] {
            KnownMembers collect;
            T scratch{};
            T::members(collect, scratch);
            return collect.entries_;
        }();
        return entries;
    }

  private:
    template <class T>
    void add(std::string_view key) {
        entries_.push_back({key, &walk<T>});
    }

    std::vector<Entry> entries_;
};

template <class T>
void KnownMembers::walk(const Value& value, const std::string& path, std::vector<UnknownMember>& out) {
    if constexpr (IsVector<T>::value) {
        if (value.type() != ValueType::array) return;
        value.forEachElement([&](std::size_t i, const Value& element) {
            walk<typename T::value_type>(element, path + "[" + std::to_string(i) + "]", out);
        });
    } else if constexpr (requires { T::schemaName; }) {
        if (value.type() != ValueType::object) return;
        const auto& entries = of<T>();
        std::vector<std::string_view> seen;
        value.forEachMember([&](std::string_view name, const Value& member) {
            const std::string at = path.empty() ? std::string(name) : path + "." + std::string(name);
            for (const auto& entry : entries) {
                if (entry.key != name) continue;
                // Of repeated names only the first is read.
                for (auto s : seen)
                    if (s == name) return;
                seen.push_back(name);
                entry.walk(member, at, out);
                return;
            }
            UnknownMember unknown{at, {}};
            for (const auto& entry : entries) unknown.known.emplace_back(entry.key);
            out.push_back(std::move(unknown));
        });
    }
    // Scalars, maps and enumerations hold no members of their own.
}

// The members of `value` and everything in it that T's member lists do not name.
template <class T>
std::vector<UnknownMember> unknownMembers(const Value& value, const std::string& path = "") {
    std::vector<UnknownMember> out;
    KnownMembers::walk<T>(value, path, out);
    return out;
}

}  // namespace json
