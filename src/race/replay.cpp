/*
 * Writes a replay as lines of text and reads it back strictly. writeReplay puts the header,
 * settings, starting state, finish, splits and track before one line per input frame, and closes
 * with a checksum of the text above it. loadReplay and parseReplay hand the text to a Reader,
 * whose parse checks that checksum first, then takes the lines word by word and leaves the frames
 * to readFrames. A check that fails throws a Failure, which read turns into a message, so a caller
 * gets a whole Replay or a reason, not a partial one. The writer and the reader must agree on
 * keywords, word order and limits, so change them together.
 */
#include "race/replay.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "platform/core/atomic_file.hpp"

namespace race {

namespace {

// The first word of a replay; parse refuses a file that starts with another.
constexpr std::string_view kMagic = "parkour-replay";
// Bounds of the pointer items of a frame: fingers a screen reports at once, their ids, the
// touch phases (Began .. Canceled) and the pointer mode bits.
constexpr std::size_t kMaxTouches = 20;
constexpr std::int64_t kMaxFingerId = 63;
constexpr std::int64_t kLastTouchPhase = 4;
// Serves as the upper end of a range check, so a higher mode bit must be added here before frames
// using it can be read.
constexpr std::int64_t kAllPointerModes =
    eng::InputFrame::kPointerCaptured | eng::InputFrame::kPressesAsTouch;

// Xor, then multiply, byte by byte, wrapping at 64 bits by design. Both constants are part of the
// file format: changing one makes the checksums of stored replays fail and map hashes differ.
// Bytes are taken as unsigned so that those from 0x80 up give the same hash on each platform.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Hexadecimal notation loses no bits, so a replayed run gets exactly the numbers that were
// recorded. A float widened to double on the way in comes back as the same float.
std::string hexDouble(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// The reader splits on spaces and line ends, so neither may stay in a name, and '%' is escaped to
// keep decoding unambiguous. "Level 1" becomes "Level%201". Bytes outside plain ASCII are escaped
// one at a time, so a two-byte UTF-8 letter takes six characters.
std::string escapeName(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (c <= ' ' || c == '%' || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Held first, pressed second, the order flagPair's callers unpack: "10" is held but not pressed.
std::string flags(bool a, bool b) {
    return std::string(1, a ? '1' : '0') + (b ? '1' : '0');
}

// --- reading ---

struct Failure {
    // Only the bare reason; read adds the origin and the line number.
    std::string what;
};

// Goes through one text once. Its words are views into that text, so the text must outlive the
// Reader; the Replay it returns owns its strings.
class Reader {
  public:
    Reader(std::string_view text, std::string_view origin) : m_text(text), m_origin(origin) {}

    // The one place a Failure is caught: the exceptions of the parsing helpers don't leave the
    // class.
    ReplayRead read() {
        ReplayRead out;
        try {
            out.replay = parse();
        } catch (const Failure& f) {
            out.replay.reset();
            // m_line is still 0 while the checksum is checked, so those messages name no line.
            out.error = std::string(m_origin) + ": " +
                        (m_line > 0 ? "line " + std::to_string(m_line) + ": " : "") + f.what;
        }
        return out;
    }

  private:
    // Marked noreturn because the helpers below go on as if their checks had passed.
    [[noreturn]] void fail(const std::string& what) { throw Failure{what}; }

    // The next line split into words; false at the end of the text.
    bool nextLine() {
        if (m_pos >= m_text.size()) return false;
        std::size_t end = m_text.find('\n', m_pos);
        // Each line must end in a line feed, so a half-written last line is not taken for a whole
        // one.
        if (end == std::string_view::npos) fail("the last line has no end: the file is cut short");
        m_lineStart = m_pos;
        std::string_view line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        ++m_line;
        m_words.clear();
        // Runs of spaces count as one separator, so no word is ever empty.
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ')
                ++i;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ')
                ++j;
            if (j > i) m_words.push_back(line.substr(i, j - i));
            i = j;
        }
        // Refusing empty lines guarantees a first word, which readFrames relies on when it looks
        // at m_words[0].
        if (m_words.empty()) fail("an empty line");
        m_word = 0;
        return true;
    }
    // For a line that has to be there. The end of parse calls nextLine itself, because there the
    // end of the text is the right outcome.
    void expectLine(std::string_view what) {
        if (!nextLine()) fail("the file ends before its " + std::string(what) + " (cut short?)");
    }
    // Takes the next word and moves on. The name passed in is used only for the error message.
    std::string_view word(std::string_view what) {
        if (m_word >= m_words.size()) fail("missing " + std::string(what));
        return m_words[m_word++];
    }
    // Words left over are an error, so an item with too many values is refused and not half read.
    void lineDone() {
        if (m_word != m_words.size()) fail("unexpected '" + std::string(m_words[m_word]) + "'");
    }
    std::string_view keyword() { return word("a keyword"); }

    double number(std::string_view what) {
        std::string_view w = word(what);
        // strtod needs a terminated string, which a view into the text is not. The whole word must
        // be used up, so "1.5x" fails, and so do infinity and NaN.
        std::string s(w);
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (!end || *end != '\0' || s.empty() || !std::isfinite(v))
            fail(std::string(what) + " is not a number: '" + s + "'");
        return v;
    }
    float floatNumber(std::string_view what) {
        const double v = number(what);
        // Just below the largest float, about 3.4e38, so the conversion can't overflow.
        if (std::fabs(v) > 3.0e38) fail(std::string(what) + " is out of range");
        return float(v);
    }
    // Both bounds are inclusive. The whole word must be digits with an optional minus: "12a" and
    // "+5" are refused, and so is a number too large for 64 bits.
    std::int64_t integer(std::string_view what, std::int64_t lo, std::int64_t hi) {
        std::string_view w = word(what);
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || p != w.data() + w.size())
            fail(std::string(what) + " is not a whole number: '" + std::string(w) + "'");
        if (v < lo || v > hi) fail(std::string(what) + " is out of range: " + std::to_string(v));
        return v;
    }
    // Undoes escapeName: "Level%201" gives "Level 1".
    std::string name(std::string_view what) {
        std::string_view w = word(what);
        std::string out;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] != '%') {
                out += w[i];
                continue;
            }
            int v = 0;
            // Two characters must follow the '%'. In "a%20" it is at index 1 and the last digit at
            // 3, inside the size of 4; "a%2" fails.
            if (i + 2 >= w.size() ||
                std::from_chars(w.data() + i + 1, w.data() + i + 3, v, 16).ec != std::errc())
                fail("bad escape in " + std::string(what) + " '" + std::string(w) + "'");
            out += char(v);
            i += 2;
        }
        // The length is checked after decoding, so an escaped character counts as one byte, not
        // three.
        if (out.empty() || out.size() > Replay::kMaxNameLength)
            fail(std::string(what) + " is empty or longer than " + std::to_string(Replay::kMaxNameLength));
        return out;
    }
    std::pair<bool, bool> flagPair(std::string_view what) {
        std::string_view w = word(what);
        if (w.size() != 2 || (w[0] != '0' && w[0] != '1') || (w[1] != '0' && w[1] != '1'))
            fail(std::string(what) + " must be two of 0 and 1, not '" + std::string(w) + "'");
        return {w[0] == '1', w[1] == '1'};
    }

    // After the header, items may come in any order until "frames", which ends the loop. Required
    // items are therefore checked afterwards, not by their position.
    Replay parse() {
        Replay r;
        // The checksum first: a file edited by hand or damaged is refused before its contents
        // are believed.
        const std::size_t endAt = m_text.rfind("\nend ");
        if (m_text.empty()) fail("the file is empty");
        if (endAt == std::string_view::npos) fail("no end line: the file is cut short or not a replay");
        {
            // endAt is the line feed before "end ", so 5 characters are skipped to reach the sum.
            // In "abc\nend 1f\n" endAt is 3, the sum starts at 8 and the hash covers the first 4
            // bytes, line feed included, just as writeReplay hashes them.
            std::string_view tail = m_text.substr(endAt + 5);
            if (tail.empty() || tail.back() != '\n') fail("the end line is cut short");
            tail.remove_suffix(1);
            std::uint64_t sum = 0;
            auto [p, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), sum, 16);
            if (ec != std::errc() || p != tail.data() + tail.size()) fail("the end line has no checksum");
            if (sum != fnv1a(m_text.substr(0, endAt + 1)))
                fail("the checksum does not match: the file was changed after it was written, or is damaged");
        }
        // Dropping the end line lets the line reader run out of text exactly where the frames
        // should end.
        m_text = m_text.substr(0, endAt + 1);

        expectLine("header");
        if (keyword() != kMagic) fail("not a replay file");
        // The range reaches well past the current version so that a file of another format gets
        // the message below and not a range error.
        const auto version = integer("version", 0, 1 << 20);
        if (version != Replay::kVersion)
            fail("replay format " + std::to_string(version) + ", this game reads format " +
                 std::to_string(Replay::kVersion));
        lineDone();

        // Zeros are valid in both lines, so their values can't show whether the line was there.
        bool haveStart = false, haveFinish = false;
        while (true) {
            expectLine("frames");
            const std::string_view k = keyword();
            if (k == "build") {
                r.build = std::string(word("build id"));
            } else if (k == "map") {
                r.map = name("map");
                r.mapHash = std::string(word("map hash"));
            } else if (k == "variant") {
                r.variant = name("variant");
            } else if (k == "setting") {
                // Checked before adding, so at most kMaxSettings are kept; splits, track points
                // and touches are limited the same way.
                if (r.settings.size() >= Replay::kMaxSettings) fail("too many settings");
                Setting s;
                const std::string_view t = word("setting type");
                if (t != "i" && t != "f" && t != "s") fail("setting type must be i, f or s");
                s.type = t[0];
                s.key = name("setting key");
                // Numbers are parsed and written out again, so a setting's value holds checked
                // text in one notation. A string may be empty, either as "%" or with no word at
                // all.
                if (s.type == 'i')
                    s.value = std::to_string(integer("setting value", INT32_MIN, INT32_MAX));
                else if (s.type == 'f')
                    s.value = hexDouble(floatNumber("setting value"));
                else
                    s.value = m_word < m_words.size() ? nameOrEmpty() : std::string();
                r.settings.push_back(std::move(s));
            } else if (k == "start") {
                eng::Time::Snapshot& s = r.input.start;
                s.time = number("time");
                s.unscaledTime = number("unscaled time");
                s.fixedTime = number("fixed time");
                s.accumulator = number("fixed-step remainder");
                s.frameCount = integer("frame count", 0, INT64_MAX);
                s.timeScale = floatNumber("time scale");
                s.scaleBeforePause = floatNumber("time scale before pause");
                s.paused = integer("paused", 0, 1) == 1;
                // The fixed-step remainder may be at most 1 and may not be negative, nor may the
                // clocks and the time scale tested here.
                if (s.time < 0 || s.unscaledTime < 0 || s.accumulator < 0 || s.accumulator > 1 ||
                    s.timeScale < 0)
                    fail("the starting clock is not a possible one");
                haveStart = true;
            } else if (k == "held") {
                r.input.heldAtStart.push_back(name("button"));
            } else if (k == "key") {
                r.input.keysHeldAtStart.push_back(int(integer("key", 0, eng::kKeyCount - 1)));
            } else if (k == "eased") {
                eng::InputFrame::Axis a;
                a.name = name("axis");
                a.value = floatNumber("axis value");
                a.movement = integer("movement", 0, 1) == 1;
                r.input.easedAtStart.push_back(std::move(a));
            } else if (k == "finish") {
                // The upper bound is included because makeReplay puts the finish one past the
                // recorded frames. Whether that frame exists is checked at the end, once the
                // frames are read.
                r.finishFrame = integer("finish frame", 0, std::int64_t(eng::InputRecording::kMaxFrames));
                r.finishClock = floatNumber("finish clock");
                r.minutes = floatNumber("minutes");
                r.seconds = floatNumber("seconds");
                // Minutes and seconds are separate parts of the time, so the seconds must stay
                // below 60.
                if (r.finishClock < 0 || r.minutes < 0 || r.seconds < 0 || r.seconds >= 60.f)
                    fail("the finishing time is not a possible one");
                haveFinish = true;
            } else if (k == "split") {
                if (r.splits.size() >= Replay::kMaxSplits) fail("too many splits");
                Split s;
                s.checkpoint = name("checkpoint");
                s.clock = floatNumber("split clock");
                if (s.clock < 0) fail("a split before the start");
                r.splits.push_back(std::move(s));
            } else if (k == "track") {
                if (r.track.size() >= eng::InputRecording::kMaxFrames) fail("too many track points");
                TrackPoint p;
                p.time = floatNumber("track time");
                p.position.x = floatNumber("x");
                p.position.y = floatNumber("y");
                p.position.z = floatNumber("z");
                p.yaw = floatNumber("yaw");
                // The move values are optional as a group: a line that ends after the yaw keeps
                // MoveState's defaults, but once the bits are there the four numbers must follow.
                if (m_word < m_words.size()) {
                    p.move.flags = std::uint32_t(integer("move bits", 0, MoveState::kAllFlags));
                    p.move.forward = floatNumber("forward speed");
                    p.move.strafe = floatNumber("strafe speed");
                    p.move.vertical = floatNumber("vertical move");
                    p.move.wallAngle = floatNumber("wall angle");
                }
                // Equal times are accepted; only a step back is refused, so the points stay in
                // time order.
                if (!r.track.empty() && p.time < r.track.back().time) fail("the track goes back in time");
                r.track.push_back(p);
            } else if (k == "frames") {
                // One more than the recording limit, for the finishing frame makeReplay adds.
                const auto n = integer("frame count", 1, std::int64_t(eng::InputRecording::kMaxFrames) + 1);
                // Must be called here: readFrames replaces the current words, and the break skips
                // the call at the end of the loop.
                lineDone();
                readFrames(r, std::size_t(n));
                break;
            } else {
                fail("unknown item '" + std::string(k) + "'");
            }
            lineDone();
        }
        // The text should be used up now; another line means the count was too low.
        if (nextLine()) fail("more after the frames than their count says");
        if (r.build.empty()) fail("no build line");
        if (r.map.empty()) fail("no map line");
        if (r.variant.empty()) fail("no variant line");
        if (!haveStart) fail("no start line");
        if (!haveFinish) fail("no finish line");
        // A finish frame of 600 needs at least 601 frames.
        if (r.finishFrame >= std::int64_t(r.input.frames.size()))
            fail("the finish frame " + std::to_string(r.finishFrame) + " is past the last frame");
        return r;
    }

    // writeReplay marks an empty string with a lone "%". A real percent sign is written "%25", so
    // the two can't be confused. The caller has made sure that a word is left.
    std::string nameOrEmpty() {
        std::string_view w = m_words[m_word];
        if (w == "%") {
            ++m_word;
            return {};
        }
        std::string saved = name("setting value");
        return saved;
    }

    void readFrames(Replay& r, std::size_t count) {
        // The caller has limited count, so a false number can't reserve without bound.
        r.input.frames.reserve(count);
        // Negative means no delta has been read yet; real ones are 0 or more.
        double delta = -1;
        for (std::size_t i = 0; i < count; ++i) {
            expectLine("frame " + std::to_string(i));
            eng::InputFrame f;
            // Only looked at, not taken, because number takes the word itself when it isn't "=".
            std::string_view d = m_words[0];
            if (d == "=") {
                if (delta < 0) fail("the first frame has no delta");
                ++m_word;
            } else {
                delta = number("frame delta");
                if (delta < 0 || delta > 1.0) fail("a frame delta of " + std::to_string(delta) + " s");
            }
            f.delta = delta;
            // Items run to the end of the line in any order, so no lineDone is needed after them.
            while (m_word < m_words.size()) {
                const std::string_view k = keyword();
                if (k == "b") {
                    eng::InputFrame::Button b;
                    b.name = name("button");
                    std::tie(b.held, b.pressed) = flagPair("button state");
                    f.buttons.push_back(std::move(b));
                } else if (k == "a" || k == "m") {
                    eng::InputFrame::Axis a;
                    a.name = name("axis");
                    a.value = floatNumber("axis value");
                    a.movement = k == "m";
                    // Only "a" axes are held to -1..1; "m" marks a movement axis, whose value may
                    // be larger.
                    if (!a.movement && std::fabs(a.value) > 1.f) fail("axis " + a.name + " beyond -1..1");
                    f.axes.push_back(std::move(a));
                } else if (k == "k") {
                    eng::InputFrame::KeyState s;
                    s.key = int(integer("key", 0, eng::kKeyCount - 1));
                    std::tie(s.held, s.pressed) = flagPair("key state");
                    f.keys.push_back(s);
                } else if (k == "p") {
                    if (f.pointer) fail("a second pointer position in one frame");
                    // Read in a statement of its own: the order in which call arguments are
                    // evaluated is not fixed, and x comes first in the file.
                    const float x = floatNumber("pointer x");
                    f.pointer = eng::Vec2(x, floatNumber("pointer y"));
                } else if (k == "c") {
                    eng::InputFrame::KeyState s;
                    s.key = int(integer("mouse button", 0, eng::kMouseButtonCount - 1));
                    std::tie(s.held, s.pressed) = flagPair("mouse button state");
                    f.mouse.push_back(s);
                } else if (k == "t") {
                    if (f.touches.size() >= kMaxTouches) fail("too many touches in one frame");
                    eng::InputFrame::TouchPoint t;
                    t.fingerId = int(integer("finger", 0, kMaxFingerId));
                    t.position.x = floatNumber("touch x");
                    t.position.y = floatNumber("touch y");
                    t.deltaPosition.x = floatNumber("touch movement x");
                    t.deltaPosition.y = floatNumber("touch movement y");
                    t.phase = int(integer("touch phase", 0, kLastTouchPhase));
                    f.touches.push_back(t);
                } else if (k == "i") {
                    // A frame without this item leaves pointerMode empty, which is different from
                    // a mode of 0.
                    f.pointerMode = int(integer("pointer mode", 0, kAllPointerModes));
                } else {
                    fail("unknown frame item '" + std::string(k) + "'");
                }
            }
            r.input.frames.push_back(std::move(f));
        }
    }

    // parse shortens this to the part before the end line once the checksum has matched.
    std::string_view m_text;
    std::string_view m_origin;
    std::size_t m_pos = 0, m_lineStart = 0;
    // Counts from 1 once the first line is read; 0 means none has been.
    int m_line = 0;
    std::vector<std::string_view> m_words;
    // Index of the next word to take; equal to the size of m_words when the line is used up.
    std::size_t m_word = 0;
};

}  // namespace

// Builds the whole text in memory, because the checksum at the end covers all that was written
// before it.
std::string writeReplay(const Replay& r) {
    std::string out;
    auto line = [&](std::string s) {
        out += s;
        out += '\n';
    };
    line(std::string(kMagic) + " " + std::to_string(Replay::kVersion));
    line("build " + escapeName(r.build));
    line("map " + escapeName(r.map) + " " + (r.mapHash.empty() ? "none" : r.mapHash));
    line("variant " + escapeName(r.variant));
    for (const Setting& s : r.settings) {
        // Only strings are escaped. An empty one becomes "%", so the line keeps its full number of
        // words.
        std::string v = s.type == 's' ? (s.value.empty() ? "%" : escapeName(s.value)) : s.value;
        // Brings a float to one notation whatever its text looked like: "0.5" and its hexadecimal
        // form give the same line.
        if (s.type == 'f') v = hexDouble(std::strtod(s.value.c_str(), nullptr));
        line(std::string("setting ") + s.type + " " + escapeName(s.key) + " " + v);
    }
    const eng::Time::Snapshot& st = r.input.start;
    line("start " + hexDouble(st.time) + " " + hexDouble(st.unscaledTime) + " " + hexDouble(st.fixedTime) +
         " " + hexDouble(st.accumulator) + " " + std::to_string(st.frameCount) + " " +
         hexDouble(st.timeScale) + " " + hexDouble(st.scaleBeforePause) + " " + (st.paused ? "1" : "0"));
    for (const std::string& b : r.input.heldAtStart)
        line("held " + escapeName(b));
    for (int k : r.input.keysHeldAtStart)
        line("key " + std::to_string(k));
    for (const auto& a : r.input.easedAtStart)
        line("eased " + escapeName(a.name) + " " + hexDouble(a.value) + " " + (a.movement ? "1" : "0"));
    line("finish " + std::to_string(r.finishFrame) + " " + hexDouble(r.finishClock) + " " +
         hexDouble(r.minutes) + " " + hexDouble(r.seconds));
    for (const Split& s : r.splits)
        line("split " + escapeName(s.checkpoint) + " " + hexDouble(s.clock));
    for (const TrackPoint& p : r.track)
        line("track " + hexDouble(p.time) + " " + hexDouble(p.position.x) + " " + hexDouble(p.position.y) +
             " " + hexDouble(p.position.z) + " " + hexDouble(p.yaw) + " " + std::to_string(p.move.flags) +
             " " + hexDouble(p.move.forward) + " " + hexDouble(p.move.strafe) + " " +
             hexDouble(p.move.vertical) + " " + hexDouble(p.move.wallAngle));
    // The count goes first, so the reader knows how many lines to expect and can tell a short file
    // from a whole one.
    line("frames " + std::to_string(r.input.frames.size()));
    // A delta equal to the one before is written as "=": 0.02, 0.02, 0.03 gives a number, "=", a
    // number. Starting at -1 makes the first frame write its own, which readFrames demands.
    double delta = -1;
    for (const eng::InputFrame& f : r.input.frames) {
        std::string l = f.delta == delta ? "=" : hexDouble(f.delta);
        delta = f.delta;
        for (const auto& b : f.buttons)
            l += " b " + escapeName(b.name) + " " + flags(b.held, b.pressed);
        for (const auto& a : f.axes)
            l += std::string(a.movement ? " m " : " a ") + escapeName(a.name) + " " + hexDouble(a.value);
        for (const auto& k : f.keys)
            l += " k " + std::to_string(k.key) + " " + flags(k.held, k.pressed);
        // The pointer and its mode are written only when the frame has them, so their absence
        // survives the round trip.
        if (f.pointer) l += " p " + hexDouble(f.pointer->x) + " " + hexDouble(f.pointer->y);
        for (const auto& b : f.mouse)
            l += " c " + std::to_string(b.key) + " " + flags(b.held, b.pressed);
        for (const auto& t : f.touches)
            l += " t " + std::to_string(t.fingerId) + " " + hexDouble(t.position.x) + " " +
                 hexDouble(t.position.y) + " " + hexDouble(t.deltaPosition.x) + " " +
                 hexDouble(t.deltaPosition.y) + " " + std::to_string(t.phase);
        if (f.pointerMode) l += " i " + std::to_string(*f.pointerMode);
        line(std::move(l));
    }
    // The hash is worked out before anything is appended, so it covers the text up to and
    // including the last frame's line feed and not the end line itself.
    out += "end " + contentHash(out);
    out += '\n';
    return out;
}

// Sixteen hexadecimal digits, padded with zeros, so the hash is a single word of fixed length.
// Used for the end line and for mapHash.
std::string contentHash(std::string_view text) {
    char sum[32];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
    return sum;
}

// origin only names the source in error messages. The text needs to live just for this call.
ReplayRead parseReplay(std::string_view text, std::string_view origin) {
    return Reader(text, origin).read();
}

// A file that can't be read, or is over the size limit, gives the read error in place of a replay.
// Parse errors begin with the path.
ReplayRead loadReplay(const std::string& path) {
    std::string error;
    auto text = eng::readSmallFile(path, Replay::kMaxFileBytes, error);
    if (!text) return {std::nullopt, error};
    return parseReplay(*text, path);
}

// The sign is set apart and the parts come from the absolute value: 83.4567 is 83457 ms and shows
// as 1:23.457, and -1.25 as -0:01.250. Minutes are not split into hours, so 3600 seconds shows as
// 60:00.000.
std::string formatRunTime(float seconds) {
    const bool negative = seconds < 0.f;
    double s = std::fabs(double(seconds));
    // Whole milliseconds, rounded once, so 59.9996 shows as 1:00.000.
    const auto ms = std::int64_t(std::llround(s * 1000.0));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld:%02lld.%03lld", negative ? "-" : "",
                  static_cast<long long>(ms / 60000), static_cast<long long>((ms / 1000) % 60),
                  static_cast<long long>(ms % 1000));
    return buf;
}

}  // namespace race
