#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/decoder.hpp"
#include "platform/json/known_members.hpp"
#include "platform/json/writer.hpp"

namespace json {

// JSON Schema (draft 2020-12) written from the same member lists that decode the records, so the
// two cannot drift. A record type T declares its members once:
//
//   static constexpr const char* schemaName = "T";
//   static constexpr const char* schemaDescription = "...";
//   template <class Members> static void members(Members& m, T& out);  // m.required / m.optional
//
// and decodes with `return json::decodeMembers(input, out);`. Types without members (enumerations)
// provide `describeJson(std::type_identity<T>, SchemaBuilder&)`, found by ADL.
class SchemaBuilder {
  public:
    // The writer at the position of the value being described.
    Writer& writer() { return *writer_; }

    // Writes the schema of a value of type T here; records go to $defs and are referred to.
    template <class T>
    void schemaOf();

    // The whole document: T's schema at the root, with a title, a description and the $defs.
    template <class T>
    static std::string document(std::string_view id, std::string_view description);
    // The same with a root of the caller's, which writes one schema through the builder.
    static std::string document(std::string_view id, std::string_view title, std::string_view description,
                                void (*root)(SchemaBuilder&));

    static constexpr std::int64_t int64Min = INT64_MIN;
    static constexpr std::int64_t int64Max = INT64_MAX;
    void int64(std::string_view description = {});

  private:
    template <class T>
    friend class RecordSchema;

    template <class T>
    void record();
    std::string finish(std::string_view id, std::string_view title, std::string_view description,
                       const std::string& root);

    Writer* writer_ = nullptr;
    std::map<std::string, std::string> defs_;
};

// Collects one record's members as a JSON Schema object.
template <class Record>
class RecordSchema {
  public:
    explicit RecordSchema(SchemaBuilder& builder) : builder_(builder) {}

    template <class T>
    void required(std::string_view key, T&, const char* description) {
        add<T>(key, description, true, nullptr);
    }
    template <class T>
    void required(std::string_view key, T&, const CustomCoding<T>& coding, const char* description) {
        add<T>(key, description, true, coding.schema);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>&, const char* description) {
        add<T>(key, description, false, nullptr);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>&, const CustomCoding<T>& coding,
                  const char* description) {
        add<T>(key, description, false, coding.schema);
    }

    std::string finish();

  private:
    template <class T>
    void add(std::string_view key, const char* description, bool isRequired, void (*custom)(SchemaBuilder&)) {
        Writer w;
        Writer* outer = builder_.writer_;
        builder_.writer_ = &w;
        w.beginObject().member("description", std::string_view(description));
        if (isRequired) {
            w.key("allOf").beginArray();
        } else {
            // A missing member and null both leave the field absent.
            w.key("anyOf").beginArray().beginObject().member("type", std::string_view("null")).endObject();
        }
        if (custom)
            custom(builder_);
        else
            builder_.schemaOf<T>();
        w.endArray().endObject();
        builder_.writer_ = outer;
        properties_.emplace_back(std::string(key), w.take());
        if (isRequired) required_.emplace_back(key);
    }

    SchemaBuilder& builder_;
    std::vector<std::pair<std::string, std::string>> properties_;
    std::vector<std::string> required_;
};

template <class Record>
std::string RecordSchema<Record>::finish() {
    Writer w;
    w.beginObject()
        .member("type", std::string_view("object"))
        .member("description", std::string_view(Record::schemaDescription));
    w.key("properties").beginObject();
    for (const auto& [key, schema] : properties_) w.key(key).raw(schema);
    w.endObject();
    w.key("required").beginArray();
    for (const auto& key : required_) w.string(key);
    w.endArray();
    w.endObject();
    return w.take();
}

template <class T>
void SchemaBuilder::record() {
    std::string name = T::schemaName;
    if (defs_.count(name)) return;
    defs_[name];  // taken, so that a record that holds itself refers to itself
    RecordSchema<T> members(*this);
    T scratch{};
    T::members(members, scratch);
    defs_[name] = members.finish();
}

template <class T>
void SchemaBuilder::schemaOf() {
    Writer& w = writer();
    if constexpr (std::is_same_v<T, std::int64_t>) {
        int64();
    } else if constexpr (std::is_same_v<T, bool>) {
        w.beginObject().member("type", std::string_view("boolean")).endObject();
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.beginObject().member("type", std::string_view("string")).endObject();
    } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
        w.beginObject().member("type", std::string_view("object")).key("additionalProperties");
        w.beginObject().member("type", std::string_view("string")).endObject();
        w.endObject();
    } else if constexpr (IsVector<T>::value) {
        w.beginObject().member("type", std::string_view("array")).key("items");
        schemaOf<typename T::value_type>();
        w.endObject();
    } else if constexpr (requires { T::schemaName; }) {
        record<T>();
        w.beginObject().member("$ref", "#/$defs/" + std::string(T::schemaName)).endObject();
    } else {
        describeJson(std::type_identity<T>{}, *this);
    }
}

template <class T>
std::string SchemaBuilder::document(std::string_view id, std::string_view description) {
    return document(id, T::schemaName, description, [](SchemaBuilder& builder) { builder.schemaOf<T>(); });
}

}  // namespace json

// In a record's .cpp after its members(): the member lists that use it.
#define JSON_MEMBERS_INSTANTIATE(T)                       \
    template void T::members(json::ObjectReader&, T&);    \
    template void T::members(json::RecordSchema<T>&, T&); \
    template void T::members(json::KnownMembers&, T&);
