#include "pgn.h"

#include <cctype>
#include <cstring>

namespace tool {

namespace {

bool is_result(const std::string& w) {
    return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*";
}

struct Reader {
    const std::string& text;
    size_t at = 0;
    int line = 1;

    bool done() const { return at >= text.size(); }
    // A blank line and then a tag: a comment or variation that runs into it
    // has lost its end, and the next game begins there.
    bool at_next_game() const {
        return text.compare(at, 3, "\n\n[") == 0 || text.compare(at, 5, "\r\n\r\n[") == 0;
    }
    char peek() const { return done() ? '\0' : text[at]; }
    char next() {
        const char c = text[at++];
        if (c == '\n') line++;
        return c;
    }
    void skip_blanks() {
        while (!done() && std::isspace(static_cast<unsigned char>(peek()))) next();
    }
    // At the start of a line, a '%' line is an escape: left out.
    bool skip_escape() {
        if (peek() != '%' || (at > 0 && text[at - 1] != '\n')) return false;
        while (!done() && peek() != '\n') next();
        return true;
    }
    // The rest of a broken game: up to the next tag line after a blank line,
    // or the next [Event tag.
    void skip_game() {
        while (!done()) {
            const size_t nl = text.find('\n', at);
            if (nl == std::string::npos) {
                while (!done()) next();
                return;
            }
            const bool blank_before = nl + 1 < text.size() && text[nl + 1] == '\n';
            while (at <= nl) next();
            if (blank_before) {
                skip_blanks();
                if (peek() == '[') return;
            } else if (text.compare(at, 7, "[Event ") == 0) {
                return;
            }
        }
    }
};

// A tag pair `[Name "value"]` on the reader, its value's escapes undone.
bool read_tag(Reader& r, PgnGame& g) {
    r.next();  // '['
    r.skip_blanks();
    std::string name;
    while (!r.done() && (std::isalnum(static_cast<unsigned char>(r.peek())) || r.peek() == '_'))
        name += r.next();
    r.skip_blanks();
    if (name.empty() || r.peek() != '"') return false;
    r.next();
    std::string value;
    while (!r.done() && r.peek() != '"' && r.peek() != '\n') {
        if (r.peek() == '\\') r.next();
        if (!r.done()) value += r.next();
    }
    if (r.peek() != '"') return false;
    r.next();
    r.skip_blanks();
    if (r.peek() != ']') return false;
    r.next();
    g.tags.emplace_back(name, value);
    return true;
}

// A comment: `{...}`, or `;` to the end of the line (kept as braces).
bool read_comment(Reader& r, std::string& out) {
    const char open = r.next();
    std::string body;
    if (open == '{') {
        while (!r.done() && r.peek() != '}' && !r.at_next_game()) body += r.next();
        if (r.peek() != '}') return false;
        r.next();
    } else {
        while (!r.done() && r.peek() != '\n') body += r.next();
        if (body.find('}') != std::string::npos) body.clear();
    }
    for (char& c : body) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    const size_t first = body.find_first_not_of(' ');
    const size_t last = body.find_last_not_of(' ');
    out += first == std::string::npos ? "{ }" : "{ " + body.substr(first, last - first + 1) + " }";
    return true;
}

// A variation, nested ones within it, as its text with single blanks.
bool read_variation(Reader& r, std::string& out, std::string& error) {
    int depth = 0;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty() && out.back() != '(') out += ' ';
        out += word;
        word.clear();
    };
    while (!r.done() && !r.at_next_game()) {
        const char c = r.peek();
        if (c == '{' || c == ';') {
            flush();
            std::string comment;
            if (!read_comment(r, comment)) {
                error = "a comment without its closing brace";
                return false;
            }
            word = comment;
            flush();
        } else if (c == '(') {
            flush();
            if (!out.empty()) out += ' ';
            out += r.next();
            depth++;
        } else if (c == ')') {
            flush();
            out += r.next();
            if (--depth == 0) return true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
            r.next();
        } else {
            word += r.next();
        }
    }
    error = "a variation without its closing parenthesis";
    return false;
}

// A move's SAN without its check mark and its suffix (!, ?, !!, ?!, ...),
// and that suffix as a NAG.
std::string split_suffix(std::string& word) {
    static const char* const SUFFIX[] = {"!!", "??", "!?", "?!", "!", "?"};
    static const char* const NAG[] = {"$3", "$4", "$5", "$6", "$1", "$2"};
    std::string nag;
    for (int i = 0; i < 6; i++) {
        const size_t n = std::strlen(SUFFIX[i]);
        if (word.size() > n && word.compare(word.size() - n, n, SUFFIX[i]) == 0) {
            word.resize(word.size() - n);
            nag = NAG[i];
            break;
        }
    }
    while (!word.empty() && (word.back() == '+' || word.back() == '#')) word.pop_back();
    return nag;
}

void append_kept(PgnGame& g, const std::string& part) {
    std::string& kept = g.moves.empty() ? g.intro : g.moves.back().kept;
    if (!kept.empty()) kept += ' ';
    kept += part;
}

// One game from the reader's place: tags, then moves up to the result (or
// the next game's tags, or the end).
void read_game(Reader& r, PgnGame& g) {
    while (r.peek() == '[') {
        if (!read_tag(r, g)) {
            g.error = "a broken tag on line " + std::to_string(r.line);
            return;
        }
        r.skip_blanks();
        while (r.skip_escape()) r.skip_blanks();
    }
    while (true) {
        r.skip_blanks();
        if (r.skip_escape()) continue;
        if (r.done() || r.peek() == '[') return;  // no result: an unfinished game
        const char c = r.peek();
        if (c == '{' || c == ';') {
            std::string comment;
            if (!read_comment(r, comment)) {
                g.error = "a comment without its closing brace";
                return;
            }
            append_kept(g, comment);
            continue;
        }
        if (c == '(') {
            std::string variation;
            if (g.moves.empty()) {
                g.error = "a variation before the first move";
                return;
            }
            if (!read_variation(r, variation, g.error)) return;
            append_kept(g, variation);
            continue;
        }
        if (c == ')') {
            g.error = "a closing parenthesis without its variation";
            return;
        }
        std::string word;
        while (!r.done() && !std::isspace(static_cast<unsigned char>(r.peek())) &&
               std::strchr("{}();[", r.peek()) == nullptr) {
            word += r.next();
        }
        if (word.empty()) {
            g.error = std::string("a stray '") + r.next() + "' on line " + std::to_string(r.line);
            return;
        }
        if (is_result(word)) {
            g.result = word;
            return;
        }
        if (word[0] == '$') {
            if (g.moves.empty()) {
                g.error = "a NAG before the first move";
                return;
            }
            std::string& nags = g.moves.back().nags;
            nags += (nags.empty() ? "" : " ") + word;
            continue;
        }
        // A move number (12. or 12...), alone or before its move (12.e4).
        size_t digits = 0;
        while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits])))
            digits++;
        if (digits > 0 && digits < word.size() && word[digits] == '.') {
            size_t dots = digits;
            while (dots < word.size() && word[dots] == '.') dots++;
            word.erase(0, dots);
            if (word.empty()) continue;
        }
        const std::string nag = split_suffix(word);
        if (word.empty()) {
            g.error = "a broken move on line " + std::to_string(r.line);
            return;
        }
        g.moves.push_back({word, nag, ""});
    }
}

}  // namespace

std::vector<PgnGame> read_pgn(const std::string& text) {
    std::vector<PgnGame> games;
    Reader r{text};
    // A byte-order mark before the first game.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) r.at = 3;
    while (true) {
        r.skip_blanks();
        while (r.skip_escape()) r.skip_blanks();
        if (r.done()) break;
        PgnGame g;
        g.number = int(games.size()) + 1;
        g.line = r.line;
        const size_t start = r.at;
        read_game(r, g);
        if (!g.error.empty()) {
            r.skip_game();
        } else if (r.at == start) {
            r.next();  // nothing of a game here: go on past it
            g.error = "no game";
        } else if (g.moves.empty() && g.tags.empty()) {
            continue;  // a lone result or comment between games
        }
        games.push_back(std::move(g));
    }
    return games;
}

std::string tag_value(const PgnGame& game, const char* name, const char* fallback) {
    for (const auto& [n, v] : game.tags) {
        if (n == name) return v;
    }
    return fallback;
}

std::string game_name(const PgnGame& game) {
    return "game " + std::to_string(game.number) + " (" + tag_value(game, "White", "?") + " - " +
           tag_value(game, "Black", "?") + ", line " + std::to_string(game.line) + ")";
}

std::string move_number(int fullmove, bool black) {
    return std::to_string(fullmove) + (black ? "..." : ".");
}

void PgnWriter::word(const std::string& w) {
    if (column_ > 0 && column_ + 1 + int(w.size()) > 79) end_line();
    if (column_ > 0) {
        out_ += ' ';
        column_++;
    }
    out_ += w;
    column_ += int(w.size());
}

void PgnWriter::end_line() {
    if (column_ == 0) return;
    out_ += '\n';
    column_ = 0;
}

}  // namespace tool
