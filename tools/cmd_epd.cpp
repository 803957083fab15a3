// epd: a test suite of EPD positions, each searched and judged against its
// bm (best moves) and am (moves to avoid).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "movegen/movegen.h"
#include "notation/input.h"
#include "notation/notation.h"
#include "position/fen.h"
#include "search/bench.h"
#include "search/think.h"
#include "search/trans_table.h"
#include "tool.h"

using namespace tarvik;

namespace {

constexpr int DEFAULT_SECONDS = 5;

// One line of the file as read: the four FEN fields and the operations the
// runner uses. Other operations (c0, hmvc, dm, ...) are skipped.
struct EpdLine {
    std::string fen;  // the four fields, each followed by a blank, as setboard joins them
    std::string id;
    std::vector<std::string> best;   // bm operands, as written
    std::vector<std::string> avoid;  // am operands, as written
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads the four position fields of `line` from `at` on. Returns nullptr
// when they are there, else what is wrong with the line.
const char* parse_fields(const std::string& line, size_t& at, EpdLine& out) {
    for (char c : line) {
        if ((unsigned char)c < 0x20 && c != '\t') return "a control character in the line";
    }
    const size_t end = line.size();
    for (int field = 0; field < 4; field++) {
        while (at < end && is_blank(line[at])) at++;
        const size_t start = at;
        while (at < end && !is_blank(line[at])) at++;
        if (at == start) return "fewer than four position fields";
        out.fen.append(line, start, at - start);
        out.fen += ' ';
    }
    return nullptr;
}

// Reads the operations from `at` on. Returns nullptr when they are well
// formed, else what is wrong with them.
const char* parse_operations(const std::string& line, size_t at, EpdLine& out) {
    const size_t end = line.size();
    // Operations: an opcode and its operands, ended by ';'. A quoted operand
    // may hold blanks and semicolons.
    while (true) {
        while (at < end && is_blank(line[at])) at++;
        if (at == end) break;
        std::vector<std::string> words;
        while (at < end && line[at] != ';') {
            if (line[at] == '"') {
                const size_t close = line.find('"', at + 1);
                if (close == std::string::npos) return "a string without its closing quote";
                words.push_back(line.substr(at + 1, close - at - 1));
                at = close + 1;
            } else {
                const size_t start = at;
                while (at < end && !is_blank(line[at]) && line[at] != ';' && line[at] != '"') at++;
                words.push_back(line.substr(start, at - start));
            }
            while (at < end && is_blank(line[at])) at++;
        }
        if (at < end) at++;  // the ';' (the last one may be missing)
        if (words.empty()) return "an empty operation";
        const std::string& opcode = words[0];
        if (opcode == "id") {
            if (words.size() != 2) return "id needs one operand";
            out.id = words[1];
        } else if (opcode == "bm" || opcode == "am") {
            if (words.size() < 2) return opcode == "bm" ? "bm without a move" : "am without a move";
            std::vector<std::string>& moves = opcode == "bm" ? out.best : out.avoid;
            moves.insert(moves.end(), words.begin() + 1, words.end());
        }
    }
    if (out.best.empty() && out.avoid.empty()) return "neither bm nor am";
    return nullptr;
}

// `text` without its trailing annotation: check and mate marks, ! and ?.
std::string without_marks(const char* text) {
    std::string s(text);
    while (!s.empty() && std::strchr("+#!?", s.back()) != nullptr) s.pop_back();
    return s;
}

// The root-list entry that a SAN (or coordinate) text names, through the
// engine's own move input; -1 when none does. A text that is only the
// beginning of a move's SAN or coordinate text (e4 for e4d5, O-O for O-O-O)
// names no move here: a test suite writes whole moves.
int resolve_move(const std::string& written) {
    const std::string text = without_marks(written.c_str());
    const int entry = find_move(text.c_str(), 0);
    if (entry < 0) return -1;
    move_to_san(root_list[entry].move);
    const std::string san = without_marks(move_text);
    if (san != text && san.compare(0, text.size(), text) == 0) return -1;
    move_to_coord(root_list[entry].move);
    if (std::strcmp(move_text, text.c_str()) != 0 &&
        std::strncmp(move_text, text.c_str(), text.size()) == 0)
        return -1;
    return entry;
}

// Resolves every text of `written` into `moves`; false (with the text in
// `bad`) when one names no legal move.
bool resolve_moves(const std::vector<std::string>& written, std::vector<MoveWord>& moves,
                   std::string& bad) {
    for (const std::string& w : written) {
        const int entry = resolve_move(w);
        if (entry < 0) {
            bad = w;
            return false;
        }
        moves.push_back(root_list[entry].move);
    }
    return true;
}

bool contains(const std::vector<MoveWord>& moves, MoveWord move) {
    for (MoveWord m : moves) {
        if (m == move) return true;
    }
    return false;
}

// ", bm M1 M2" with the engine's SAN of each move (nothing for no list).
std::string san_list(const char* label, const std::vector<MoveWord>& moves) {
    if (moves.empty()) return "";
    std::string s = std::string(", ") + label;
    for (MoveWord m : moves) {
        move_to_san(m);
        s += ' ';
        s += move_text;
    }
    return s;
}

// Sets up the position of one line and resolves its moves; returns false
// (after reporting the line) when it cannot be judged. The position is
// tested before the operations, so that a line with a field too few is
// reported for its position.
bool set_up(const std::string& line, long line_number, std::vector<MoveWord>& best,
            std::vector<MoveWord>& avoid, std::string& id) {
    EpdLine epd;
    size_t at = 0;
    const char* fault = parse_fields(line, at, epd);
    if (fault == nullptr) {
        try {
            load_fen(epd.fen.c_str());
            gen_root_moves();
        } catch (const FatalExit& e) {
            // The engine has printed its own fatal line; the next set-up starts afresh.
            ply = 0;
            std::printf("line %ld: a position the engine refuses (fatal line %lu), skipped\n",
                        line_number, e.line);
            return false;
        }
        fault = parse_operations(line, at, epd);
    }
    if (fault == nullptr && root_count == 0) fault = "a position without a legal move";
    std::string bad;
    if (fault == nullptr &&
        (!resolve_moves(epd.best, best, bad) || !resolve_moves(epd.avoid, avoid, bad))) {
        bad += " is no legal move here";
        fault = bad.c_str();
    }
    if (fault != nullptr) {
        std::printf("line %ld: %s, skipped\n", line_number, fault);
        return false;
    }
    id = epd.id.empty() ? "line " + std::to_string(line_number) : epd.id;
    return true;
}

int cmd_epd(int argc, char** argv) {
    int seconds = DEFAULT_SECONDS;
    int depth = tool::MAX_TOOL_DEPTH;
    const char* path = nullptr;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "--time") == 0) {
            if (++i >= argc || !tool::parse_int(argv[i], 0, 1000000, seconds))
                return tool::usage_error("epd");
        } else if (std::strcmp(argv[i], "--depth") == 0) {
            if (++i >= argc || !tool::parse_int(argv[i], 1, tool::MAX_TOOL_DEPTH, depth))
                return tool::usage_error("epd");
        } else if (std::strncmp(argv[i], "--", 2) == 0 || path != nullptr) {
            return tool::usage_error("epd");
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) return tool::usage_error("epd");
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "tarvik-tool epd: cannot open %s\n", path);
        return 1;
    }

    // A malformed position must not end the run: the set-up's fatal checks
    // throw, and the line is skipped.
    fatal_throws = true;
    int solved = 0;
    int total = 0;
    long line_number = 0;
    std::string line;
    while (std::getline(file, line)) {
        line_number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::vector<MoveWord> best, avoid;
        std::string id;
        if (!set_up(line, line_number, best, avoid, id)) continue;

        // Every position is searched from empty tables, so that its result
        // does not depend on the positions before it.
        clear_hash_tables();
        try {
            think({.depth = depth, .cpu_time = seconds * US_PER_SECOND}, QUIET_REPORTER);
        } catch (const FatalExit&) {
            return 1;  // a fault of the search itself ends the run, as it ends the engine
        }
        const MoveWord found = root_list[root_best].move;
        const bool ok = (best.empty() || contains(best, found)) && !contains(avoid, found);
        total++;
        solved += ok;
        move_to_san(found);
        std::string report = id + ": found " + move_text;
        report += san_list("bm", best) + san_list("am", avoid);
        std::printf("%s, %s\n", report.c_str(), ok ? "solved" : "not solved");
    }
    if (file.bad()) {
        // A folder, say: it opens, but nothing can be read from it.
        std::fprintf(stderr, "tarvik-tool epd: cannot read %s\n", path);
        return 1;
    }
    std::printf("solved %d of %d\n", solved, total);
    return 0;
}

tool::Register epd_command("epd", cmd_epd, "FILE [--time S] [--depth N]");

}  // namespace
