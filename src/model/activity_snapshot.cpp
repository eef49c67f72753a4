#include "model/activity_snapshot.hpp"

#include "platform/foundation/hasher.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

namespace {

// The item's kind, when the integer names one.
bool knownKind(std::int64_t raw, VelmoriaActivityKind& kind) {
    auto known = kindFromRawValue(raw);
    if (known) kind = *known;
    return known.has_value();
}

// A new item starts as a copy of an empty one: value-initialising it would clear all of its
// bytes first.
const VelmoriaActivityItem kEmptyItem{};

[[gnu::noinline]] void makeRoom(std::vector<VelmoriaActivityItem>& items) {
    // A busy state carries about ten items: room for them at once spares moving items on regrowth.
    items.reserve(items.empty() ? 12 : 2 * items.size());
}

VelmoriaActivityItem& appendItem(std::vector<VelmoriaActivityItem>& items) {
    if (items.size() == items.capacity()) makeRoom(items);
    return items.emplace_back(kEmptyItem);
}

// The kind decides first: an element of a kind we do not know is passed over whole.
bool decodeItems(json::Input& input, std::vector<VelmoriaActivityItem>& items) {
    static constexpr json::ObjectGate kKindGate =
        json::gateOn<VelmoriaActivityKind, knownKind>(VelmoriaActivitySnapshot::ItemKeys::kind);
    return json::decodeElementsIf<appendItem>(input, items, kKindGate);
}

// What decodeItems accepts: objects with an Int64 kind; those of a known kind are items in full.
void describeItems(json::SchemaBuilder& schema) {
    json::Writer& w = schema.writer();
    w.beginObject().member("type", "array").key("items").beginObject();
    w.member("type", "object")
        .member("description",
                "An element whose kind is an Int64 that names no kind is skipped, whatever else it holds; "
                "any other element must be a whole item.")
        .key("required")
        .beginArray()
        .string(VelmoriaActivitySnapshot::ItemKeys::kind)
        .endArray();
    w.key("properties").beginObject().key(VelmoriaActivitySnapshot::ItemKeys::kind);
    schema.int64();
    w.endObject();
    w.key("if").beginObject().key("properties").beginObject().key(VelmoriaActivitySnapshot::ItemKeys::kind);
    schema.schemaOf<VelmoriaActivityKind>();
    w.endObject().endObject();
    w.key("then");
    schema.schemaOf<VelmoriaActivityItem>();
    w.endObject().endObject();
}

constexpr json::CustomCoding<std::vector<VelmoriaActivityItem>> kItems{decodeItems, describeItems};

}  // namespace

template <class Members>
void VelmoriaActivitySnapshot::members(Members& m, VelmoriaActivitySnapshot& out) {
    m.required(CodingKeys::items, out.items, kItems, "The items, in the order the sender chose.");
    m.optional(CodingKeys::monthlyScope, out.monthlyScope,
               "The ranking scope this state speaks for; a rank push must match the rank binding's scope.");
    m.optional(CodingKeys::monthlyStatus, out.monthlyStatus,
               "Status of the monthly ranking; in a rank push only 1 lets the monthly item through.");
    m.optional(CodingKeys::earlyConstructionBlocked, out.earlyConstructionBlocked,
               "true: only the early-construction item shows; false: it never shows; absent: decided by "
               "whether one is active.");
    m.optional(CodingKeys::constructionScope, out.constructionScope, "Carried along; nothing reads it.");
    m.optional(CodingKeys::monthlyObservedAt, out.monthlyObservedAt, "Carried along; nothing reads it.");
    m.optional(CodingKeys::rankPush, out.rankPush,
               "true: a rank push, merged with the companion file; false or absent: used as it is.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaActivitySnapshot)

void VelmoriaActivitySnapshot::encode(json::Writer& w) const {
    w.beginObject()
        .member(CodingKeys::items, items)
        .member(CodingKeys::monthlyScope, monthlyScope)
        .member(CodingKeys::monthlyStatus, monthlyStatus)
        .member(CodingKeys::earlyConstructionBlocked, earlyConstructionBlocked)
        .member(CodingKeys::constructionScope, constructionScope)
        .member(CodingKeys::monthlyObservedAt, monthlyObservedAt)
        .member(CodingKeys::rankPush, rankPush)
        .endObject();
}

std::size_t VelmoriaActivitySnapshot::hashValue() const {
    return foundation::Hasher()
        .combine(items)
        .combine(monthlyScope)
        .combine(monthlyStatus)
        .combine(earlyConstructionBlocked)
        .combine(constructionScope)
        .combine(monthlyObservedAt)
        .combine(rankPush)
        .finalize();
}

}  // namespace velmoria
