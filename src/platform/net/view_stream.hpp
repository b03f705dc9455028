#pragma once

// The state a network view's observed components write on the owner's copy and read on every
// other copy, at the service's send rate. Values go in order, as raw little-endian numbers or
// as bytes a component packed itself; a reader gets them back in the same order. Reading past
// the end gives zeros and marks the stream bad instead of failing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/net/value.hpp"

namespace eng::net {

class ViewStream {
  public:
    ViewStream() : m_writing(true) {}                                           // for writing
    explicit ViewStream(const Bytes& data) : m_writing(false), m_data(data) {}  // for reading

    bool isWriting() const { return m_writing; }
    bool isReading() const { return !m_writing; }
    bool ok() const { return m_ok; }
    const Bytes& data() const { return m_data; }

    void send(float v);
    void send(std::int32_t v);
    void send(bool v);
    void send(Vec3 v);
    void send(Quat q);  // x, y, z, w
    void send(std::string_view s);
    void sendBytes(const std::vector<std::uint8_t>& bytes);

    float receiveFloat();
    std::int32_t receiveInt();
    bool receiveBool();
    Vec3 receiveVec3();
    Quat receiveQuat();
    std::string receiveString();
    // What is left to read, for a component that unpacks its own bytes: it takes what it used
    // with `skip` (past the end marks the stream bad), or marks the stream bad itself.
    std::size_t remaining() const { return m_writing ? 0 : m_data.size() - m_read; }
    const std::uint8_t* rest() const { return m_data.data() + m_read; }
    void skip(std::size_t n);
    void markBroken() { m_ok = false; }

  private:
    void put(const void* p, std::size_t n);
    bool take(void* p, std::size_t n);

    bool m_writing;
    bool m_ok = true;
    Bytes m_data;
    std::size_t m_read = 0;
};

// Implemented by components a network view observes.
class Observed {
  public:
    virtual ~Observed() = default;
    virtual void onSerializeView(ViewStream& stream) = 0;
};

}  // namespace eng::net
