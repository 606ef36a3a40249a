/*
 * Turns a recorded run into a short text and back. Writing goes from the replay's fields to a
 * payload of numbers, through an adaptive range coder, to a framed block with a checksum, to
 * base64url letters; reading undoes these steps in reverse and stops at the first that fails.
 * PayloadOf and ReadPayload must change together, and so must Encoder and Decoder, which stay in
 * step because both update the same probabilities alike after each bit. The last functions tie
 * this to files and to the page.
 */
#include "main/replay_link.h"

#include "common/game_state.h"
#include "kit/kit.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---- The coder -----------------------------------------------------------------------------------
// A range coder of the kind LZMA uses: each bit narrows a 32-bit range in proportion to the
// probability (11 bits) of a 0 there, learned as the bits go. A byte is coded as 8 bits down a tree
// of its bits so far, with one tree for each byte that may come before it: a replay's runs are a few
// values and lengths that follow one another again and again.

constexpr int ProbabilityBits = 11;
constexpr std::uint16_t ProbabilityOne = 1u << ProbabilityBits;
// Each bit moves its probability a sixteenth of the way towards its own side: from 1024, a 0 gives
// 1088 and a 1 gives 960. Steps below 1 are cut to nothing, so values stay within 15 to 2033 and
// neither bit's share of the range is ever empty.
constexpr int AdaptShift = 4; // fast learning: the texts are short
constexpr std::uint32_t TopOfRange = 1u << 24;

struct Model {
    std::vector<std::uint16_t> probability = std::vector<std::uint16_t>(256 * 256, ProbabilityOne / 2);
    // node runs from 1 to 255, so slot 0 of each tree stays unused.
    std::uint16_t& At(int previous, int node) { return probability[previous * 256 + node]; }
};

// Takes the bits one by one through Bit, then Finish once, which flushes the state. low is the
// bottom of the current interval and range its width; ShiftLow moves the top byte of low out when
// the range gets narrow.
class Encoder {
  public:
    void Bit(std::uint16_t& probability, int bit) {
        // A 0 takes the lower part of the range and a 1 the upper, so only a 1 moves low.
        const std::uint32_t bound = (range >> ProbabilityBits) * probability;
        if (bit == 0) {
            range = bound;
            probability += (ProbabilityOne - probability) >> AdaptShift;
        } else {
            low += bound;
            range -= bound;
            probability -= probability >> AdaptShift;
        }
        // Brings the range back to at least 24 bits so that the next split stays fine enough.
        // Decoder::Bit must shift at the same moments, or it would read its bytes out of step.
        while (range < TopOfRange) {
            range <<= 8;
            ShiftLow();
        }
    }
    std::string Finish() {
        // Five shifts push out the cached byte and the four bytes of low, so even empty input
        // packs to four bytes once the first is dropped.
        for (int i = 0; i < 5; ++i)
            ShiftLow();
        return out.substr(1); // the first byte is always 0: the decoder knows it
    }

  private:
    void ShiftLow() {
        // A top byte of 0xFF could still become 0x00 by a later carry, which would also raise the
        // byte before it, so it is only counted. Anything else settles what was held: cache 0x12
        // and one held 0xFF go out as 12 FF, or with a carry as 13 00.
        if (low < 0xFF000000u || low >= (std::uint64_t{1} << 32)) {
            const auto carry = static_cast<std::uint8_t>(low >> 32);
            std::uint8_t byte = cache;
            do {
                out.push_back(static_cast<char>(static_cast<std::uint8_t>(byte + carry)));
                byte = 0xFF;
            } while (--pending != 0);
            cache = static_cast<std::uint8_t>(low >> 24);
        }
        ++pending;
        // The top byte is now in cache or counted in pending, so it is dropped here together with
        // the carry.
        low = (low & 0x00FFFFFFu) << 8;
    }
    std::uint64_t low = 0;
    std::uint32_t range = 0xFFFFFFFFu;
    std::uint8_t cache = 0;
    // Counts cache itself and the 0xFF bytes held after it, hence the start at 1.
    std::uint64_t pending = 1;
    std::string out;
};

// Mirrors Encoder: code holds how far the packed number lies above the bottom of the current
// interval, so comparing it with bound tells which bit was coded. It keeps a reference to packed,
// which must outlive it.
class Decoder {
  public:
    explicit Decoder(const std::string& packed) : in(packed) {
        for (int i = 0; i < 4; ++i)
            code = (code << 8) | Next();
    }
    int Bit(std::uint16_t& probability) {
        const std::uint32_t bound = (range >> ProbabilityBits) * probability;
        int bit;
        if (code < bound) {
            range = bound;
            probability += (ProbabilityOne - probability) >> AdaptShift;
            bit = 0;
        } else {
            code -= bound;
            range -= bound;
            probability -= probability >> AdaptShift;
            bit = 1;
        }
        while (range < TopOfRange) {
            range <<= 8;
            code = (code << 8) | Next();
        }
        return bit;
    }
    // Bytes asked for beyond the end: a packing that ran out before its bytes were all made.
    bool Overran() const { return at > in.size() + 4; }

  private:
    // at goes on counting past the end, which is what Overran looks at.
    std::uint32_t Next() { return at < in.size() ? static_cast<std::uint8_t>(in[at++]) : (++at, 0u); }
    const std::string& in;
    std::size_t at = 0;
    std::uint32_t code = 0;
    std::uint32_t range = 0xFFFFFFFFu;
};

// ---- Bytes -------------------------------------------------------------------------------------

void PutNumber(std::string& out, std::uint64_t value) {
    // Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC
    // 02, and 0 takes one byte.
    while (value >= 0x80) {
        out.push_back(static_cast<char>(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void PutWord(std::string& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(word >> (8 * i)));
}

// Reads back what PutNumber and PutWord wrote. A failure stays in failed and Number gives 0 from
// then on, so callers can read several fields in a row and test once. It refers to bytes without
// owning them.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    bool failed = false;
    std::uint64_t Number(std::uint64_t max) {
        std::uint64_t value = 0;
        // Ten bytes of seven bits cover 64 bits. A number that runs on longer, or is cut off by
        // the end, leaves the loop and fails.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) break;
            const auto byte = static_cast<std::uint8_t>(bytes[at++]);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                if (value > max) failed = true;
                return failed ? 0 : value;
            }
        }
        failed = true;
        return 0;
    }
    std::uint32_t Word() {
        // The subtraction wraps round when at lies past the end; the second test catches that.
        if (bytes.size() - at < 4 || at > bytes.size()) {
            failed = true;
            return 0;
        }
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at++])) << (8 * i);
        return word;
    }
    std::string Text(std::size_t length) {
        if (bytes.size() - at < length || at > bytes.size()) {
            failed = true;
            return "";
        }
        at += length;
        return bytes.substr(at - length, length);
    }
};

// ---- The link's layout ---------------------------------------------------------------------------
// tag 'b', format, the payload's size, the compressed payload, the payload's CRC-32. The payload:
// stage revision, animal, outcome, commands, the carried velocities' bits, the version that recorded
// it, the generator (0 with the seed and the draws since, or 1 with next and the 624 words), then
// the commands as runs of (command, repeats - 1), Escape as EscapeCode.

constexpr char LinkTag = 'b';
// One above the largest input code, so an Escape cannot be taken for an input.
constexpr std::uint64_t EscapeCode = 0x80000000u;
constexpr std::uint64_t MaxInputCode = 0x7fffffffu;
constexpr std::uint64_t GeneratorTraced = 0, GeneratorWhole = 1;
// How far back the generator is traced to its seed (some 30 hours of stage play since the game
// started, or 0.2 s of searching at most); beyond that, the link carries the generator whole.
constexpr std::uint64_t MaxTracedDraws = 20'000'000;
constexpr std::uint64_t MaxCommands = ReplayMaxBytes; // a command takes two bytes of a file at least
// PayloadOf cuts a version to this length because ReadPayload refuses a longer one.
constexpr std::size_t MaxVersionLength = 64;

std::uint64_t CodeOf(const StageCommand& command) {
    return command.escape ? EscapeCode : static_cast<std::uint32_t>(command.input);
}

// The order of the writes is the format: nothing in the payload names its fields, and ReadPayload
// takes them in this same order.
std::string PayloadOf(const Replay& replay, const std::vector<StageCommand>& commands) {
    std::string out;
    PutNumber(out, static_cast<std::uint64_t>(replay.stageRevision));
    PutNumber(out, static_cast<std::uint64_t>(replay.animal));
    PutNumber(out, static_cast<std::uint64_t>(replay.outcome));
    PutNumber(out, commands.size());
    // The floats travel as their exact bits, as a rounded velocity could make the run play out
    // differently.
    PutNumber(out, std::bit_cast<std::uint32_t>(replay.carriedVx));
    PutNumber(out, std::bit_cast<std::uint32_t>(replay.carriedVy));
    const std::string version = replay.gameVersion.substr(0, MaxVersionLength);
    PutNumber(out, version.size());
    out += version;
    std::uint32_t seed = 0;
    std::uint64_t draws = 0;
    // A result of 0 means the origin was found. Seed and draws then take at most 5 + 4 bytes,
    // against nearly 2,500 for the whole state.
    if (FindRandomOrigin(&replay.random, MaxTracedDraws, &seed, &draws) == 0) {
        PutNumber(out, GeneratorTraced);
        PutNumber(out, seed);
        PutNumber(out, draws);
    } else {
        PutNumber(out, GeneratorWhole);
        PutNumber(out, static_cast<std::uint64_t>(replay.random.next));
        for (std::uint32_t word : replay.random.words)
            PutWord(out, word);
    }
    for (std::size_t i = 0; i < commands.size();) {
        // Codes are compared, not commands, so that all Escapes match. Five equal commands become
        // their code and 4, a single one its code and 0.
        std::size_t same = 1;
        while (i + same < commands.size() && CodeOf(commands[i + same]) == CodeOf(commands[i]))
            ++same;
        PutNumber(out, CodeOf(commands[i]));
        PutNumber(out, same - 1);
        i += same;
    }
    return out;
}

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// Checks each value's range even though the checksum has matched by now. When it gives false,
// *replay may be partly filled and must not be played.
bool ReadPayload(const std::string& payload, Replay* replay, std::string* error) {
    Reader in{payload};
    const std::uint64_t revision = in.Number(INT32_MAX);
    const std::uint64_t animal = in.Number(Chicken);
    const std::uint64_t outcome = in.Number(static_cast<std::uint64_t>(ReplayOutcome::Quit));
    const std::uint64_t count = in.Number(MaxCommands);
    const auto vx = static_cast<std::uint32_t>(in.Number(UINT32_MAX));
    const auto vy = static_cast<std::uint32_t>(in.Number(UINT32_MAX));
    const std::string version = in.Text(in.Number(MaxVersionLength));
    if (in.failed) return Fail(error, "a link to a run that is damaged (its header does not read)");
    // The version is read before this test so that the message can name it; the generator and
    // commands are left unread.
    if (revision != ReplayStageRevision)
        return Fail(error, "a link to a run recorded by barnstorm " + QuotedText(version) +
                               ", whose stage differs from this one's (stage revision " +
                               std::to_string(revision) + ", not " + std::to_string(ReplayStageRevision) +
                               "): it cannot be played back exactly");
    replay->gameVersion = version;
    replay->stageRevision = static_cast<int>(revision);
    replay->animal = static_cast<int>(animal);
    replay->outcome = static_cast<ReplayOutcome>(outcome);
    replay->carriedVx = std::bit_cast<float>(vx);
    replay->carriedVy = std::bit_cast<float>(vy);
    const std::uint64_t generator = in.Number(GeneratorWhole);
    if (generator == GeneratorTraced) {
        const auto seed = static_cast<std::uint32_t>(in.Number(UINT32_MAX));
        const std::uint64_t draws = in.Number(MaxTracedDraws);
        // After a failed read the numbers may be mere zeros, so no state is made from them; the
        // test after the commands reports the failure.
        if (!in.failed) RandomStateAfter(seed, draws, &replay->random);
    } else {
        replay->random.next = static_cast<std::int32_t>(in.Number(RandomStateWords));
        for (std::uint32_t& word : replay->random.words)
            word = in.Word();
    }
    auto commands = std::make_shared<std::vector<StageCommand>>();
    commands->reserve(count);
    while (!in.failed && commands->size() < count) {
        const std::uint64_t code = in.Number(EscapeCode);
        // The loop's condition keeps this limit from wrapping below 0. With 10 commands announced
        // and 7 held, at most 2 repeats pass, which makes 3 commands and fills the count.
        const std::uint64_t repeats = in.Number(count - commands->size() - 1);
        if (in.failed || (code > MaxInputCode && code != EscapeCode)) break;
        const StageCommand command =
            code == EscapeCode ? StageCommand{true, 0} : StageCommand{false, static_cast<int>(code)};
        commands->insert(commands->end(), repeats + 1, command);
    }
    // Bytes left over after the last command fail too: the payload must be used up exactly.
    if (in.failed || commands->size() != count || in.at != payload.size())
        return Fail(error, "a link to a run that is damaged (its commands do not read)");
    replay->commandCount = static_cast<int>(count);
    replay->heldCommands = std::move(commands);
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The code in a text: after the anchor of an address up to its end (or the next '&'); else the
// text itself, trimmed. "" when blanks come inside it.
std::string CodeIn(const std::string& text) {
    std::size_t from = text.find(RunLinkAnchor);
    from = from == std::string::npos ? 0 : from + std::strlen(RunLinkAnchor);
    while (from < text.size() && IsBlank(text[from]))
        ++from;
    std::size_t to = from;
    while (to < text.size() && !IsBlank(text[to]) && text[to] != '&')
        ++to;
    // After an '&' the rest is not looked at. Otherwise only blanks may follow, so "ab cd" gives
    // "" and not a code silently cut to "ab".
    for (std::size_t rest = to; rest < text.size() && text[to] != '&'; ++rest)
        if (!IsBlank(text[rest])) return "";
    return text.substr(from, to - from);
}

constexpr char Base64Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Base64Value(char c) {
    const char* at = std::strchr(Base64Letters, c);
    // strchr also finds the string's closing zero, so without the first test a zero byte would
    // count as letter 64.
    return c != '\0' && at ? static_cast<int>(at - Base64Letters) : -1;
}

} // namespace

std::string CompressBytes(const std::string& bytes) {
    // Each call starts with a fresh model and a previous byte of 0. ExpandBytes must start alike,
    // since the packing stores neither.
    Model model;
    Encoder encoder;
    int previous = 0;
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // The leading 1 marks the depth, so that 0 and 00 get different nodes. The bits 1, 0, 1
        // lead to 3, 6 and 13.
        int node = 1;
        for (int bit = 7; bit >= 0; --bit) {
            const int value = (byte >> bit) & 1;
            encoder.Bit(model.At(previous, node), value);
            node = node * 2 + value;
        }
        previous = byte;
    }
    return encoder.Finish();
}

bool ExpandBytes(const std::string& packed, std::size_t size, std::string* bytes) {
    Model model;
    Decoder decoder(packed);
    bytes->clear();
    bytes->reserve(size);
    int previous = 0;
    for (std::size_t i = 0; i < size; ++i) {
        int node = 1;
        // Eight bits bring node to 256 plus the byte, which ends the loop.
        while (node < 256)
            node = node * 2 + decoder.Bit(model.At(previous, node));
        previous = node - 256;
        bytes->push_back(static_cast<char>(previous));
        // Tested at each byte so that a size far too large stops soon after the input runs out.
        if (decoder.Overran()) return false;
    }
    return !decoder.Overran();
}

std::string Base64UrlOf(const std::string& bytes) {
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : bytes) {
        bits = (bits << 8) | static_cast<std::uint8_t>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            text.push_back(Base64Letters[(bits >> held) & 0x3F]);
        }
    }
    // One or two bytes left over give two or three letters, the last filled up with zero bits: the
    // byte 0x62 becomes "Yg".
    if (held > 0) text.push_back(Base64Letters[(bits << (6 - held)) & 0x3F]);
    return text;
}

bool BytesOfBase64Url(const std::string& text, std::string* bytes) {
    bytes->clear();
    // A single letter after the groups of four carries six bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const int value = Base64Value(c);
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes->push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    // Two or four bits can be left over. Requiring zeros leaves one text for each string of bytes:
    // "Yg" is read, "Yh" is refused.
    return (bits & ((1u << held) - 1)) == 0; // the bits that make no byte are 0 in a text made here
}

std::uint32_t Crc32Of(const std::string& bytes) {
    // Built once, at the first call. Each entry is the result of eight single-bit steps, so a byte
    // then costs one lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The CRC-32 of zip and PNG: "123456789" gives 0xCBF43926, and an empty string gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string RunLinkText(const Replay& replay) {
    const std::vector<StageCommand> commands = ReplayCommands(replay);
    if (static_cast<int>(commands.size()) != replay.commandCount) return "";
    const std::string payload = PayloadOf(replay, commands);
    std::string link(1, LinkTag);
    PutNumber(link, RunLinkFormat);
    PutNumber(link, payload.size());
    link += CompressBytes(payload);
    // Taken before compression, so the check covers the expansion as well as the letters.
    PutWord(link, Crc32Of(payload));
    return Base64UrlOf(link);
}

bool ReadRunLink(const std::string& text, Replay* replay, std::string* error) {
    *replay = Replay{};
    const std::string code = CodeIn(text);
    std::string link;
    const bool letters = !code.empty() && code.size() <= RunLinkMaxBytes && BytesOfBase64Url(code, &link);
    // Seven bytes is the least a link can have: the tag, one byte each for format and size, and
    // four for the checksum.
    if (!letters || link.size() < 7 || link[0] != LinkTag) {
        // A link cut short or with a letter too many begins as a link does: say it is damaged.
        std::string start;
        // Two letters give the tag's byte and four bits of the next. Those are 0 for format 1, so
        // a link begins with "Yg".
        const bool looksLikeALink = code.size() >= 2 && BytesOfBase64Url(code.substr(0, 2), &start) &&
                                    !start.empty() && start[0] == LinkTag && code.size() <= RunLinkMaxBytes;
        return Fail(error, looksLikeALink
                               ? "a link to a run that is damaged (cut short, or with letters changed)"
                               : "not a barnstorm replay, nor a link to a run");
    }
    Reader in{link, 1};
    const std::uint64_t format = in.Number(UINT32_MAX);
    if (in.failed) return Fail(error, "a link to a run that is damaged (its check does not match)");
    // Tested before anything further is read, as another format may lay out the rest differently.
    if (format != RunLinkFormat)
        return Fail(error, "a link to a run of format " + std::to_string(format) +
                               "; this barnstorm reads format " + std::to_string(RunLinkFormat) + " only");
    // Holds what ExpandBytes reserves to 64 MiB, whatever size the text claims.
    const std::uint64_t size = in.Number(16 * RunLinkMaxBytes);
    if (in.failed || link.size() - in.at < 4)
        return Fail(error, "a link to a run that is damaged (its check does not match)");
    const std::string packed = link.substr(in.at, link.size() - in.at - 4);
    Reader tail{link, link.size() - 4};
    const std::uint32_t check = tail.Word();
    std::string payload;
    // The payload is not interpreted until its checksum matches.
    if (!ExpandBytes(packed, size, &payload) || Crc32Of(payload) != check)
        return Fail(error, "a link to a run that is damaged (its check does not match)");
    return ReadPayload(payload, replay, error);
}

bool ReadReplayOrLink(const char* path, Replay* replay, std::string* error) {
    std::string why;
    std::FILE* file = OpenRegularFile(path, &why);
    if (!file) return ReadReplayFile(path, replay, error); // which says why, as for any replay
    char start[17] = {};
    const std::size_t got = std::fread(start, 1, sizeof start - 1, file);
    // Sixteen bytes are read, the length of this word; the 17th stays 0 and ends the string.
    const bool replayFile = std::strncmp(start, "barnstorm-replay", sizeof start - 1) == 0;
    // An empty file goes the replay's way too, and so gets that reader's message.
    if (replayFile || got == 0) {
        std::fclose(file);
        return ReadReplayFile(path, replay, error);
    }
    std::string text(start, got);
    char buffer[4096];
    std::size_t more = 0;
    // Stops at most one buffer past the limit, so a huge file is not read whole.
    while (text.size() <= RunLinkMaxBytes && (more = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, more);
    // A count of 0 from fread means either the end or an error, and the file must be asked which
    // before it is closed.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) return Fail(error, EscapedText(path) + ": cannot be read: " + std::strerror(errno));
    if (text.size() > RunLinkMaxBytes)
        return Fail(error, EscapedText(path) + ": too large to be a replay or a link to a run");
    if (!ReadRunLink(text, replay, error)) {
        *error = EscapedText(path) + ": " + *error;
        return false;
    }
    return true;
}

int PrintRunLink(const char* path, std::FILE* out, std::FILE* err) {
    Replay replay;
    std::string error;
    if (!ReadReplayFile(path, &replay, &error)) {
        std::fprintf(err, "barnstorm: %s\n", error.c_str());
        return 2;
    }
    const std::string text = RunLinkText(replay);
    // The replay was read a moment ago and RunLinkText reads its commands a second time, so ""
    // here means the two readings disagree.
    if (text.empty()) {
        std::fprintf(err, "barnstorm: %s changed while it was read\n", EscapedText(path).c_str());
        return 2;
    }
    std::fprintf(out, "%s\n", text.c_str());
    return OutputWritten(out, "barnstorm", "the link") ? 0 : 1;
}

// The page's way to the link of the replay it offers (kit/os/web.js): the text, or "" when the file
// is no replay this game can play. Kept in the program by its name in the web build's exports.
extern "C" [[gnu::used]] const char* BarnstormRunLink(const char* path) {
    // Static, so that the pointer stays valid after the return. The next call overwrites the text,
    // and the caller must not free it.
    static std::string text;
    Replay replay;
    std::string error;
    text = path && ReadReplayFile(path, &replay, &error) ? RunLinkText(replay) : "";
    return text.c_str();
}
