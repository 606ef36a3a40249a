// Runs as links: a recorded game as a short text a player can send, and back. The text is the
// replay's header (the stage's revision, the animal, the outcome, the carried velocities, the version
// that recorded it, the generator as the seed and the draws since, or whole when it cannot be traced
// back) and its commands packed in runs, all compressed by the game's own small coder and written in
// base64url; a check of the whole refuses a damaged or foreign text before anything plays. In the
// browser the text follows "#run=" in the page's address, so no server ever sees it; on the desktop
// `barnstorm --link FILE` prints it and `barnstorm --replay` plays a file that holds it.
#pragma once

#include "main/replay.h"

#include <cstdint>
#include <string>

// What a page's address puts before the text.
constexpr const char* RunLinkAnchor = "#run=";
// Raised whenever a change to the text's layout would make an older text read differently.
constexpr int RunLinkFormat = 1;
// Larger than any link a game can make (hours of play), refused before reading.
constexpr std::size_t RunLinkMaxBytes = 4 * 1024 * 1024;

// The link's text for the replay (its commands read again from its file). "" when they cannot be.
std::string RunLinkText(const Replay& replay);

// The run a link's text holds, as a replay that plays back as its file would (its commands held in
// memory). The text may be the bare code, or a whole address with RunLinkAnchor, blanks around it
// allowed. False with *error one phrase saying what is wrong (not a link, damaged, from another
// stage or a newer format) when it cannot be played exactly.
bool ReadRunLink(const std::string& text, Replay* replay, std::string* error);

// Reads a replay file, or a file holding a link's text, for --replay and stage-sim: as
// ReadReplayFile does for a replay, with its messages; for a link, as ReadRunLink, the message
// naming the file.
bool ReadReplayOrLink(const char* path, Replay* replay, std::string* error);

// barnstorm --link FILE: prints the link's text of the replay FILE on out, one line. Returns 0, or 2
// with a message on err when FILE is no replay this game can play, 1 when out could not take it.
int PrintRunLink(const char* path, std::FILE* out, std::FILE* err);

// ---- The pieces, for tests -----------------------------------------------------------------------

// The game's compressor: an adaptive binary range coder over the bytes, each bit coded with its
// probability learned from the bits before it in the same place of a byte after the same byte.
std::string CompressBytes(const std::string& bytes);
// The bytes back, when exactly size of them come out of the packed ones; false otherwise.
bool ExpandBytes(const std::string& packed, std::size_t size, std::string* bytes);
std::string Base64UrlOf(const std::string& bytes);
// False for a text with anything but base64url's letters (no padding), or a length no bytes give.
bool BytesOfBase64Url(const std::string& text, std::string* bytes);
std::uint32_t Crc32Of(const std::string& bytes);
