// PGN games as text: tags, main-line moves with what follows each (its NAGs,
// comments and side lines, kept as written), the result.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tool {

struct PgnMove {
    std::string san;   // as written, without its check mark and suffix
    std::string nags;  // its NAGs (a suffix such as ?! as its NAG)
    std::string kept;  // the comments and variations after it, as PGN text
};

struct PgnGame {
    int number = 0;  // 1 for the file's first game
    int line = 0;    // the line of its first tag or move
    std::vector<std::pair<std::string, std::string>> tags;
    std::string intro;  // a comment before the first move
    std::vector<PgnMove> moves;
    std::string result = "*";
    std::string error;  // what made the text unreadable; empty when it was read
};

// The games of a PGN file's text, in order; a game whose text is broken
// carries its error and the reading goes on with the next game.
std::vector<PgnGame> read_pgn(const std::string& text);

// The tag's value, or `fallback`.
std::string tag_value(const PgnGame& game, const char* name, const char* fallback = "");

// "game N (White - Black, line L)" for messages.
std::string game_name(const PgnGame& game);

// "12." for White's move of move 12, "12..." for Black's.
std::string move_number(int fullmove, bool black);

// Words joined into lines of at most 79 characters, as PGN export writes.
class PgnWriter {
   public:
    explicit PgnWriter(std::string& out) : out_(out) {}
    void word(const std::string& w);
    void end_line();

   private:
    std::string& out_;
    int column_ = 0;
};

}  // namespace tool
