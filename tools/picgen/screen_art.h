// The pictures of the roster, player-moves, save-slot and attract screens:
// the manager's book and its statistics spreads, the moves board with its two
// dialog overlays (colour 0 transparent), the slot board, the legal pages and
// the title.
#pragma once
#include <string>

#include "tools/picgen/picart.h"

namespace picart {

bool slots_picture(const std::string& font_dir, Image& out, std::string& error);
bool book_picture(const std::string& font_dir, Image& out, std::string& error);
bool book_stats_picture(const std::string& font_dir, Image& out, std::string& error);
bool book_staff_stats_picture(const std::string& font_dir, Image& out, std::string& error);
bool moves_picture(const std::string& font_dir, Image& out, std::string& error);
bool release_overlay(const std::string& font_dir, Image& out, std::string& error);
bool offer_overlay(const std::string& font_dir, Image& out, std::string& error);
bool legal_picture_1(const std::string& font_dir, Image& out, std::string& error);
bool legal_picture_2(const std::string& font_dir, Image& out, std::string& error);
bool title_picture(const std::string& font_dir, Image& out, std::string& error);

}  // namespace picart
