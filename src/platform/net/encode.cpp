// Encoding: each message's field list, written in order as one msgpack array.

#include <type_traits>

#include "platform/net/codec.hpp"
#include "platform/net/packed_streams.hpp"
#include "platform/net/protocol.hpp"

namespace eng::net {
namespace {

using wire::HasWireFields;

// Writes the fields it is shown; the rules that come with them are the reader's business.
template <class Sink>
class Writer {
  public:
    explicit Writer(msgpack::packer<Sink>& p) : m_p(p) {}

    // The field's type alone picks the write() overload. A packed stream list matches this
    // template too, but goes to the more specific overload below.
    template <class T, class... Rules>
    void operator()(std::string_view, T& v, Rules...) {
        write(v);
    }
    // The binary header states the length ahead of the body, so the sizes are added up first.
    // packedStreamSize must agree with what appendPackedStream adds, or the header would be wrong.
    void operator()(std::string_view, std::vector<Stream>& streams, PackedStreams) {
        std::size_t n = 0;
        for (auto& s : streams)
            n += packedStreamSize(s);
        m_p.pack_bin(std::uint32_t(n));
        std::vector<std::uint8_t> body;
        body.reserve(n);
        for (auto& s : streams)
            appendPackedStream(s, body);
        m_p.pack_bin_body(reinterpret_cast<const char*>(body.data()), std::uint32_t(body.size()));
    }

    // A struct inside a message travels as an array of its fields.
    template <HasWireFields T>
    void write(T& v) {
        m_p.pack_array(std::uint32_t(wire::fieldCount<T>()));
        v.fields(*this);
    }

  private:
    // Kept apart from the integer template, because the Reader accepts only a msgpack boolean for
    // a bool.
    void write(bool v) { v ? m_p.pack_true() : m_p.pack_false(); }
    template <class T>
    requires std::is_integral_v<T>
    void write(T v) {
        // msgpack picks the shortest form of any integer, whatever its C++ type.
        if constexpr (std::is_signed_v<T>)
            m_p.pack_int64(v);
        else
            m_p.pack_uint64(v);
    }
    template <class T>
    requires std::is_enum_v<T>
    void write(T v) { m_p.pack_uint64(std::uint64_t(v)); }
    void write(const std::string& v) { wire::packString(m_p, v); }
    void write(const Bytes& v) { wire::packBytes(m_p, v); }
    void write(const Value& v) { wire::packValue(m_p, v); }
    void write(const Properties& v) { wire::packProperties(m_p, v); }
    template <std::size_t N>
    void write(const std::array<float, N>& v) {
        m_p.pack_array(N);
        for (float f : v)
            m_p.pack_float(f);
    }
    // Without the constraint this would be chosen for a non-const Bytes ahead of write(const
    // Bytes&), which has to add a const.
    template <class T>
    requires(!std::is_same_v<T, std::uint8_t>)  // bytes are not a list
        void write(std::vector<T>& list) {
        m_p.pack_array(std::uint32_t(list.size()));
        for (auto& e : list)
            write(e);
    }

    msgpack::packer<Sink>& m_p;
};

// The type number is the alternative's index plus one, which decode() undoes: index 2 is sent as 3
// and read through table slot 2. The array's count includes that number.
template <class Sink>
void writeMessage(msgpack::packer<Sink>& p, const Message& message) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            p.pack_array(std::uint32_t(wire::fieldCount<T>()) + 1);
            p.pack_uint8(std::uint8_t(message.index() + 1));
            Writer<Sink> writer(p);
            // The field list is one for reading and writing; the writer only reads the fields.
            const_cast<T&>(m).fields(writer);
        },
        message);
}

// The size as an element inside a message: the struct's own array header is counted, a type number
// is not.
template <class T>
std::size_t sizeOfFields(const T& v) {
    wire::SizeSink size;
    msgpack::packer<wire::SizeSink> p(size);
    Writer<wire::SizeSink>(p).write(const_cast<T&>(v));
    return size.n;
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(64);  // a pose relay, the most common message, fits
    wire::ByteSink sink{bytes};
    wire::Packer p(sink);
    writeMessage(p, message);
    return bytes;
}

// Runs the same writing code as encode() into a counting sink, so the result equals the size
// encode() would return.
std::size_t encodedSize(const Message& message) {
    wire::SizeSink size;
    msgpack::packer<wire::SizeSink> p(size);
    writeMessage(p, message);
    return size.n;
}

void appendBatchedStream(const Stream& stream, std::vector<std::uint8_t>& into) {
    appendPackedStream(stream, into);
}

namespace {

// Must match what writeMessage produces for a StreamBatch up to the body, which the caller
// supplies. One element follows the type number, so this holds while StreamBatch has a single
// field.
template <class Sink>
void writeBatchHead(msgpack::packer<Sink>& p, std::size_t bytes) {
    p.pack_array(std::uint32_t(wire::fieldCount<StreamBatch>()) + 1);
    p.pack_uint8(wire::kTypeNumber<StreamBatch, Message>);
    p.pack_bin(std::uint32_t(bytes));
}

}  // namespace

// Updates of 10 and 20 bytes give a header announcing 30, then the bytes in order. No span may
// point into the output buffer, which is cleared first.
void encodeStreamBatch(std::span<const std::span<const std::uint8_t>> updates,
                       std::vector<std::uint8_t>& into) {
    into.clear();
    wire::ByteSink sink{into};
    wire::Packer p(sink);
    std::size_t bytes = 0;
    for (auto u : updates)
        bytes += u.size();
    writeBatchHead(p, bytes);
    for (auto u : updates)
        into.insert(into.end(), u.begin(), u.end());
}

// Depends on the amount because msgpack's binary header grows with it: 2 bytes up to 255, 3 up to
// 65535, 5 beyond.
std::size_t streamBatchOverhead(std::size_t bytes) {
    wire::SizeSink size;
    msgpack::packer<wire::SizeSink> p(size);
    writeBatchHead(p, bytes);
    return size.n;
}

std::size_t encodedSize(const RoomSummary& room) {
    return sizeOfFields(room);
}

std::size_t encodedSize(const PlayerInfo& player) {
    return sizeOfFields(player);
}

std::size_t encodedSize(const Value& value) {
    wire::SizeSink size;
    msgpack::packer<wire::SizeSink> p(size);
    wire::packValue(p, value);
    return size.n;
}

}  // namespace eng::net
