#pragma once
// The characters the game's own texts are made of (scores, counts, levels and captions), which
// the window renders into its glyph atlas at every label's size before the first frame, so that
// a score or a caption changing mid-round uploads nothing.

namespace game {

inline constexpr const char* kShownCharacters = "0123456789+-:%!?.,/<> ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace game
