/*
 * Packs stream updates into varints and bytes, and unpacks them again. appendPackedStream and
 * packedStreamSize share headOf and viewCode and must agree field by field, so a change of layout
 * belongs in both and in unpackStreams. Updates follow one another with no total in front; reading
 * goes on until the bytes run out.
 */
#include "platform/net/packed_streams.hpp"

namespace eng::net {
namespace {

// The low bit of an update's head: more (or fewer) than one entry, their count follows.
constexpr std::uint64_t kCountFollows = 1;
// The low bit of an entry's view: an id of its own, not one of the actor's own views.
constexpr std::uint64_t kOtherView = 1;

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::uint64_t v, std::vector<std::uint8_t>& into) {
    while (v >= 0x80) {
        into.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    into.push_back(std::uint8_t(v));
}

std::size_t varintSize(std::uint64_t v) {
    std::size_t n = 1;
    for (; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

// For actor 3, its own seventh view becomes 14, while scene view 7 becomes 15. The cast through 32
// bits keeps a negative id from filling the upper half.
std::uint64_t viewCode(std::int32_t actor, std::int32_t viewId) {
    const std::int64_t own = std::int64_t(viewId) - std::int64_t(actor) * kViewsPerActor;
    if (own >= 1 && own < kViewsPerActor) return std::uint64_t(own) << 1;
    return (std::uint64_t(std::uint32_t(viewId)) << 1) | kOtherView;
}

// Actor 5 gives 10 with one entry, and 11 with three, followed by the count.
std::uint64_t headOf(const Stream& s) {
    return (std::uint64_t(std::uint32_t(s.actor)) << 1) | (s.entries.size() == 1 ? 0 : kCountFollows);
}

class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    bool done() const { return m_at == m_bytes.size(); }
    // A varint of at most `max`; false when cut short, overlong or above it.
    bool varint(std::uint64_t max, std::uint64_t& v) {
        v = 0;
        // Ten groups of seven bits cover 64 bits, so a tenth byte that still promises more is
        // refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at == m_bytes.size()) return false;
            const std::uint8_t b = m_bytes[m_at++];
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v <= max;
        }
        return false;
    }
    bool take(std::size_t n, Bytes& out) {
        // m_at never passes the end, so this subtraction cannot wrap, while adding n to m_at
        // might.
        if (m_bytes.size() - m_at < n) return false;
        out.assign(m_bytes.begin() + std::ptrdiff_t(m_at), m_bytes.begin() + std::ptrdiff_t(m_at + n));
        m_at += n;
        return true;
    }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

bool readEntry(Cursor& in, std::int32_t actor, StreamEntry& e, std::string& why) {
    std::uint64_t code = 0, length = 0;
    if (!in.varint((std::uint64_t(INT32_MAX) << 1) | kOtherView, code)) {
        why = "view id: cut short or out of range";
        return false;
    }
    const std::int64_t id = (code & kOtherView)
                                ? std::int64_t(code >> 1)
                                : std::int64_t(actor) * kViewsPerActor + std::int64_t(code >> 1);
    const std::int64_t own = std::int64_t(code >> 1);
    // The id is worked out in 64 bits and checked before it is narrowed. The test on own stops a
    // short code from reaching into another actor's ids.
    if (id < kViewIdRange.lo || id > kViewIdRange.hi ||
        (!(code & kOtherView) && (own < 1 || own >= kViewsPerActor))) {
        why = "view id: out of range";
        return false;
    }
    e.viewId = std::int32_t(id);
    // The length is bounded before any bytes are copied.
    if (!in.varint(Limits::kMaxStreamBytes, length) || !in.take(std::size_t(length), e.data)) {
        why = "stream data: cut short or too long";
        return false;
    }
    return true;
}

}  // namespace

void appendPackedStream(const Stream& stream, std::vector<std::uint8_t>& into) {
    putVarint(headOf(stream), into);
    if (stream.entries.size() != 1) putVarint(stream.entries.size(), into);
    for (auto& e : stream.entries) {
        putVarint(viewCode(stream.actor, e.viewId), into);
        putVarint(e.data.size(), into);
        into.insert(into.end(), e.data.begin(), e.data.end());
    }
}

// Gives the exact number of bytes appendPackedStream would add.
std::size_t packedStreamSize(const Stream& stream) {
    std::size_t n = varintSize(headOf(stream));
    if (stream.entries.size() != 1) n += varintSize(stream.entries.size());
    for (auto& e : stream.entries)
        n += varintSize(viewCode(stream.actor, e.viewId)) + varintSize(e.data.size()) + e.data.size();
    return n;
}

bool unpackStreams(std::span<const std::uint8_t> bytes, std::vector<Stream>& out, std::string& why) {
    out.clear();
    Cursor in(bytes);
    while (!in.done()) {
        if (out.size() == Limits::kMaxBatchedStreams) {
            why = "streams: too many";
            return false;
        }
        std::uint64_t head = 0, count = 1;
        if (!in.varint((std::uint64_t(kActorOrNobodyRange.hi) << 1) | kCountFollows, head)) {
            why = "actor: cut short or out of range";
            return false;
        }
        // Without the flag the count stays 1. With it, the limit is applied before resize
        // allocates anything.
        if ((head & kCountFollows) && !in.varint(Limits::kMaxStreamEntries, count)) {
            why = "stream entries: cut short or too many";
            return false;
        }
        Stream& s = out.emplace_back();
        s.actor = std::int32_t(head >> 1);
        s.entries.resize(std::size_t(count));
        for (auto& e : s.entries)
            if (!readEntry(in, s.actor, e, why)) return false;
    }
    return true;
}

}  // namespace eng::net
