#include "platform/json/schema.hpp"

namespace json {

void SchemaBuilder::int64(std::string_view description) {
    Writer& w = writer();
    w.beginObject().member("type", std::string_view("integer"));
    if (!description.empty()) w.member("description", description);
    w.member("minimum", int64Min).member("maximum", int64Max).endObject();
}

std::string SchemaBuilder::document(std::string_view id, std::string_view title, std::string_view description,
                                    void (*root)(SchemaBuilder&)) {
    SchemaBuilder builder;
    Writer rootSchema;
    builder.writer_ = &rootSchema;
    root(builder);
    builder.writer_ = nullptr;
    return builder.finish(id, title, description, rootSchema.take());
}

std::string SchemaBuilder::finish(std::string_view id, std::string_view title, std::string_view description,
                                  const std::string& root) {
    Writer w;
    w.beginObject()
        .member("$schema", std::string_view("https://json-schema.org/draft/2020-12/schema"))
        .member("$id", id)
        .member("title", title)
        .member("description", description);
    w.key("allOf").beginArray().raw(root).endArray();
    w.key("$defs").beginObject();
    for (const auto& [name, schema] : defs_) w.key(name).raw(schema);
    w.endObject().endObject();
    return w.take();
}

}  // namespace json
