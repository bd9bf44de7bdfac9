// Reading channel names (instrument/channel), terminal names
// (/instrument/terminal) and channel lists of a document or a session.
#pragma once

#include <string>

namespace impexp {

// True when the text, untrimmed, holds exactly one '/'.
bool isQualifiedChannelName(const std::string& name);
// The trimmed name's part after its first '/', or the whole trimmed name.
std::string channelOfChannelName(const std::string& name);
// The trimmed name's part before its first '/', or the empty text.
std::string instrumentOfChannelName(const std::string& name);

inline constexpr int kNotTerminalName = 0;
inline constexpr int kTerminalName = 1;
inline constexpr int kEngineTerminalName = 2;
// kNotTerminalName, kTerminalName (/instrument/terminal) or
// kEngineTerminalName (/instrument/Engine.../terminal, case ignored).
int classifyTerminalName(const std::string& name);

// True when every non-empty entry of the comma-separated list is a qualified
// channel name and all name one instrument (case ignored). The empty text is
// false; a list of only commas and blanks is true.
bool channelListOnOneInstrument(const std::string& list);

// Caseless equality of two UTF-8 texts (Unicode case folding).
bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace impexp
