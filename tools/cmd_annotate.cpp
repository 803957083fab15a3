// annotate: a PGN file's games reviewed move by move (the evaluation after
// every move, the inaccuracies, mistakes and blunders with the better move
// and its line), on several processes.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "eval/evaluate.h"
#include "eval/win_chance.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "pgn.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "search/think.h"
#include "search/trans_table.h"
#include "tool.h"

using namespace tarvik;
using tool::PgnGame;

namespace {

constexpr int DEFAULT_NODES = 500000;
constexpr int LINE_PLIES = 10;  // the better move's line, at most
constexpr int GAME_PLIES = HISTORY_SIZE - 1024;

// A game read and replayed: its start and its moves.
struct Game {
    PgnGame pgn;
    std::string fen;
    int fullmove = 1;
    bool black_first = false;
    std::vector<MoveWord> moves;
    std::vector<std::string> sans;  // the moves' SAN with their check marks
};

// What the search found in one position.
struct Verdict {
    bool over = false;  // no legal move: mated (`mated`) or stalemated
    bool mated = false;
    int cp = 0;    // for the side to move
    int mate = 0;  // moves to mate where the line ends in it (negative: mated)
    Wdl wdl{};
    MoveWord best = MOVE_NONE;
    std::vector<std::string> line;  // SAN, the best move first
};

// The search's last line of the chosen move, copied as it was reported.
struct LastLine {
    MoveWord move = MOVE_NONE;
    MoveWord rest[LINE_PLIES];
    int length = 0;
};
LastLine last_line;

void keep_line(const SearchUpdate& u) {
    last_line.move = u.move;
    last_line.length = 0;
    for (const MoveWord* m = u.line; *m != MOVE_NONE && last_line.length < LINE_PLIES - 1; m++)
        last_line.rest[last_line.length++] = *m;
}

// Whether the side to move has no legal move (the root list says).
bool no_moves() {
    gen_root_moves();
    return root_count == 0;
}

// The SAN of the line from the current position, played through and taken
// back; it stops at a move that is not legal there. `mates` tells whether it
// ends in checkmate.
std::vector<std::string> san_line(const MoveWord* moves, int count, bool& mates) {
    std::vector<std::string> out;
    int made = 0;
    for (int i = 0; i < count; i++) {
        move_to_san(moves[i]);
        if (std::strcmp(move_text, "??") == 0) break;
        out.push_back(move_text);
        make_move(moves[i]);
        made++;
    }
    mates = made > 0 && no_moves() && in_check();
    while (made-- > 0) unmake_move();
    return out;
}

struct Budget {
    int64_t nodes = DEFAULT_NODES;
    int64_t movetime_ms = 0;
};

Verdict analyse(const Budget& budget) {
    Verdict v;
    const int material = board_material();
    if (no_moves()) {
        v.over = true;
        v.mated = in_check();
        v.wdl = v.mated ? Wdl{0, 0, 1000} : Wdl{0, 1000, 0};
        return v;
    }
    SearchLimits limits;
    if (budget.movetime_ms > 0) {
        limits.wall_time = budget.movetime_ms * US_PER_MS;
    } else {
        limits.nodes = budget.nodes;
    }
    SearchReporter reporter;
    reporter.thinking_line = keep_line;
    last_line = LastLine{};
    think(limits, reporter);
    v.best = root_list[root_best].move;
    const int score = chosen_score;
    MoveWord line[LINE_PLIES];
    int length = 1;
    line[0] = v.best;
    if (last_line.move == v.best) {
        for (int i = 0; i < last_line.length; i++) line[length++] = last_line.rest[i];
    }
    bool mates = false;
    v.line = san_line(line, length, mates);
    v.cp = int(std::lround(score / 3.0));
    if (std::abs(score) > MATE_THRESHOLD) {
        if (mates && v.line.size() % 2 == (score > 0 ? 1u : 0u)) {
            v.mate = score > 0 ? int(v.line.size() + 1) / 2 : -int(v.line.size()) / 2;
        }
        v.wdl = wdl_of(score > 0 ? WDL_MATE_CP : -WDL_MATE_CP, material);
    } else {
        v.wdl = wdl_of(v.cp, material);
    }
    return v;
}

// "[%eval X]" from White's view: pawns with two decimals, or #N.
std::string eval_text(const Verdict& v, bool white_to_move) {
    char text[32];
    const int sign = white_to_move ? 1 : -1;
    if (v.over) {
        std::snprintf(text, sizeof text, v.mated ? "#0" : "0.00");
    } else if (v.mate != 0) {
        std::snprintf(text, sizeof text, "#%d", sign * v.mate);
    } else {
        std::snprintf(text, sizeof text, "%.2f", sign * v.cp / 100.0);
    }
    return std::string("[%eval ") + text + "]";
}

const char* JUDGEMENT_NAME[] = {"", "Inaccuracy", "Mistake", "Blunder"};
const char* JUDGEMENT_NAG[] = {"", "$6", "$2", "$4"};

// The game's review as PGN text.
std::string annotate_game(const Game& g, const Budget& budget, std::atomic<int64_t>* progress) {
    clear_trans_tables();
    clear_eval_hash_tables();
    load_fen(g.fen.c_str());
    std::vector<Verdict> verdicts;
    std::vector<bool> white_to_move;
    for (size_t i = 0;; i++) {
        white_to_move.push_back(side_to_move == WHITE);
        verdicts.push_back(analyse(budget));
        if (progress) progress->fetch_add(1);
        if (i == g.moves.size()) break;
        make_move(g.moves[i]);
    }

    std::string out;
    for (const auto& [name, value] : g.pgn.tags) {
        if (name == "Annotator") continue;
        std::string escaped;
        for (const char c : value) {
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c;
        }
        out += "[" + name + " \"" + escaped + "\"]\n";
    }
    out += std::string("[Annotator \"TARVIK ") + VERSION_TEXT + "\"]\n\n";

    tool::PgnWriter w(out);
    auto words = [&w](const std::string& text) {
        std::istringstream in(text);
        for (std::string word; in >> word;) w.word(word);
    };
    words(g.pgn.intro);
    int counts[2][4] = {};
    double accuracy_sum[2] = {};
    int moves_of[2] = {};
    int fullmove = g.fullmove;
    for (size_t i = 0; i < g.moves.size(); i++) {
        const bool white = white_to_move[i];
        const int side = white ? 0 : 1;
        const Verdict& before = verdicts[i];
        const Verdict& after = verdicts[i + 1];
        const double drop = drop_of(before.wdl, after.wdl);
        Judgement j = judge_drop(drop);
        if (g.moves[i] == before.best) j = Judgement::NONE;
        counts[side][int(j)]++;
        accuracy_sum[side] += move_accuracy(drop);
        moves_of[side]++;

        // Black's moves are numbered too: a comment stands before each.
        w.word(tool::move_number(fullmove, !white));
        w.word(g.sans[i]);
        if (j != Judgement::NONE) w.word(JUDGEMENT_NAG[int(j)]);
        words(g.pgn.moves[i].nags);
        std::string comment = "{ " + eval_text(after, !white);
        if (j != Judgement::NONE) {
            comment +=
                std::string(" ") + JUDGEMENT_NAME[int(j)] + ". " + before.line[0] + " was best.";
        }
        words(comment + " }");
        words(g.pgn.moves[i].kept);
        if (j != Judgement::NONE) {
            w.word("(");
            int number = fullmove;
            for (size_t k = 0; k < before.line.size(); k++) {
                const bool line_white = white == (k % 2 == 0);
                if (k == 0 || line_white) w.word(tool::move_number(number, !line_white));
                w.word(before.line[k]);
                if (!line_white) number++;
            }
            w.word(")");
        }
        if (!white) fullmove++;
    }
    // Each side's accuracy (the mean of its moves') and counts.
    std::string summary = "{";
    for (int side = 0; side < 2; side++) {
        if (moves_of[side] == 0) continue;
        char text[160];
        std::snprintf(text, sizeof text,
                      " %s: accuracy %.1f %%, inaccuracies %d, mistakes %d, blunders %d.",
                      side == 0 ? "White" : "Black", accuracy_sum[side] / moves_of[side],
                      counts[side][1], counts[side][2], counts[side][3]);
        summary += text;
    }
    if (summary.size() > 1) words(summary + " }");
    w.word(g.pgn.result);
    w.end_line();
    out += '\n';
    return out;
}

// The game's start and moves, or its error.
bool replay(Game& g, std::string& error) {
    const std::string set_up = tool::tag_value(g.pgn, "SetUp");
    std::string fen = tool::tag_value(g.pgn, "FEN");
    if (fen.empty()) fen = tool::INITIAL_FEN;
    if (set_up == "0") fen = tool::INITIAL_FEN;
    // The words as setboard joins them.
    std::istringstream in(fen);
    std::vector<std::string> fields;
    g.fen.clear();
    for (std::string word; in >> word;) {
        fields.push_back(word);
        g.fen += word + ' ';
    }
    if (const unsigned long fault = try_load_fen(g.fen.c_str())) {
        error = "a FEN the engine cannot set up (" + std::to_string(fault) + "): " + fen;
        return false;
    }
    g.black_first = side_to_move == BLACK;
    g.fullmove = fields.size() >= 6 ? std::max(1, std::atoi(fields[5].c_str())) : 1;
    if (int(g.pgn.moves.size()) > GAME_PLIES) {
        error = "more than " + std::to_string(GAME_PLIES) + " plies";
        return false;
    }
    int fullmove = g.fullmove;
    for (const tool::PgnMove& m : g.pgn.moves) {
        gen_root_moves();
        const bool black = side_to_move == BLACK;
        MoveWord found = MOVE_NONE;
        std::string want = m.san;
        if (want == "0-0") want = "O-O";
        if (want == "0-0-0") want = "O-O-O";
        for (int k = 0; k < root_count && found == MOVE_NONE; k++) {
            move_to_san(root_list[k].move);
            std::string san = move_text;
            while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
            if (san == want) {
                found = root_list[k].move;
                g.sans.push_back(move_text);
            }
        }
        if (found == MOVE_NONE) {
            error = (root_count == 0 ? "a move after the game's end: " : "an illegal move: ") +
                    tool::move_number(fullmove, black) + " " + m.san;
            return false;
        }
        g.moves.push_back(found);
        make_move(found);
        if (black) fullmove++;
    }
    return true;
}

// The work shared by the processes: the next game to take, the positions done.
struct Shared {
    std::atomic<int> next_game;
    std::atomic<int64_t> positions_done;
};

std::string result_path(const std::string& folder, int game, bool part) {
    return folder + "/" + std::to_string(game) + (part ? ".part" : "");
}

// A worker's loop: games taken one at a time until none is left, each
// review written to its file in `folder`.
void work(const std::vector<Game>& games, const Budget& budget, Shared* shared,
          const std::string& folder) {
    while (true) {
        const int i = shared->next_game.fetch_add(1);
        if (i >= int(games.size())) return;
        const std::string text = annotate_game(games[i], budget, &shared->positions_done);
        const std::string part = result_path(folder, i, true);
        std::FILE* f = std::fopen(part.c_str(), "wb");
        if (f == nullptr) std::exit(3);
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !written) std::exit(3);
        std::rename(part.c_str(), result_path(folder, i, false).c_str());
    }
}

bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// The progress line: rewritten in place on a terminal, else one line for
// each game done.
struct Progress {
    bool terminal = isatty(STDERR_FILENO) != 0;
    int shown_games = -1;
    int64_t shown_positions = -1;

    void show(int games_done, int games, int64_t positions, int64_t total) {
        if (terminal ? positions == shown_positions : games_done == shown_games) return;
        std::fprintf(stderr, "%sannotate: %d/%d games, %" PRId64 "/%" PRId64 " positions%s",
                     terminal ? "\r" : "", games_done, games, positions, total,
                     terminal ? "" : "\n");
        shown_games = games_done;
        shown_positions = positions;
    }
    void end() {
        if (terminal && shown_positions >= 0) std::fprintf(stderr, "\n");
    }
};

int cmd_annotate(int argc, char** argv) {
    Budget budget;
    int jobs = int(sysconf(_SC_NPROCESSORS_ONLN));
    if (jobs < 1) jobs = 1;
    const char* path = nullptr;
    bool nodes_set = false;
    for (int i = 2; i < argc; i++) {
        int value = 0;
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) {
            if (!tool::parse_int(argv[++i], 1, 1024, jobs)) return tool::usage_error("annotate");
        } else if (std::strcmp(argv[i], "--nodes") == 0 && i + 1 < argc &&
                   budget.movetime_ms == 0) {
            if (!tool::parse_int(argv[++i], 1, 2000000000, value))
                return tool::usage_error("annotate");
            budget.nodes = value;
            nodes_set = true;
        } else if (std::strcmp(argv[i], "--movetime") == 0 && i + 1 < argc && !nodes_set) {
            if (!tool::parse_int(argv[++i], 1, 86400000, value))
                return tool::usage_error("annotate");
            budget.movetime_ms = value;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return tool::usage_error("annotate");
        } else if (path == nullptr) {
            path = argv[i];
        } else {
            return tool::usage_error("annotate");
        }
    }
    if (path == nullptr) return tool::usage_error("annotate");

    std::string text;
    if (!read_file(std::strcmp(path, "-") == 0 ? "/dev/stdin" : path, text)) {
        std::fprintf(stderr, "annotate: %s cannot be read: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::vector<Game> games;
    bool failed = false;
    for (PgnGame& p : tool::read_pgn(text)) {
        Game g;
        g.pgn = std::move(p);
        std::string error = g.pgn.error;
        if (error.empty()) replay(g, error);
        if (!error.empty()) {
            std::fprintf(stderr, "annotate: %s: %s; it is left out\n",
                         tool::game_name(g.pgn).c_str(), error.c_str());
            failed = true;
            continue;
        }
        games.push_back(std::move(g));
    }
    if (games.empty() && !failed) {
        std::fprintf(stderr, "annotate: %s holds no game\n", path);
        return 1;
    }
    int64_t total = 0;
    for (const Game& g : games) total += int64_t(g.moves.size()) + 1;
    jobs = std::min<int>(jobs, std::max<int>(1, int(games.size())));

    // One process per job: the search's state is the process's own.
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    const char* tmp = std::getenv("TMPDIR");
    std::string folder_pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvik-annotate-XXXXXX";
    std::vector<char> folder_name(folder_pattern.begin(), folder_pattern.end());
    folder_name.push_back('\0');
    if (memory == MAP_FAILED || mkdtemp(folder_name.data()) == nullptr) {
        std::fprintf(stderr, "annotate: no room for the work: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string folder = folder_name.data();
    Shared* shared = new (memory) Shared{};
    std::fflush(stdout);
    std::vector<pid_t> workers;
    for (int k = 0; k < jobs; k++) {
        const pid_t pid = fork();
        if (pid == 0) {
            work(games, budget, shared, folder);
            std::fflush(nullptr);
            _exit(0);
        }
        if (pid < 0) break;
        workers.push_back(pid);
    }
    if (workers.empty()) work(games, budget, shared, folder);

    // The reviews in the file's order, each as soon as it and those before
    // it are done; the progress line meanwhile.
    Progress progress;
    int printed = 0;
    int running = int(workers.size());
    bool lost = false;
    while (printed < int(games.size())) {
        const std::string done = result_path(folder, printed, false);
        std::string review;
        if (access(done.c_str(), F_OK) == 0 && read_file(done.c_str(), review)) {
            std::fwrite(review.data(), 1, review.size(), stdout);
            std::fflush(stdout);
            std::remove(done.c_str());
            printed++;
            continue;
        }
        if (running == 0) {
            lost = true;
            break;
        }
        progress.show(printed, int(games.size()), shared->positions_done.load(), total);
        int status = 0;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended > 0) {
            running--;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lost = true;
        } else {
            usleep(50000);
        }
    }
    while (running > 0 && waitpid(-1, nullptr, 0) > 0) running--;
    progress.show(printed, int(games.size()), shared->positions_done.load(), total);
    progress.end();
    // A process that ended early lost the game it was on: the games after
    // it that others finished still go out.
    for (int i = printed; i < int(games.size()); i++) {
        const std::string done = result_path(folder, i, false);
        std::string review;
        if (read_file(done.c_str(), review)) {
            std::fwrite(review.data(), 1, review.size(), stdout);
        } else {
            std::fprintf(stderr, "annotate: %s: its review was lost\n",
                         tool::game_name(games[i].pgn).c_str());
        }
        std::remove(done.c_str());
        std::remove(result_path(folder, i, true).c_str());
    }
    rmdir(folder.c_str());
    return failed || lost ? 1 : 0;
}

tool::Register annotate_command("annotate", cmd_annotate,
                                "FILE [--jobs N] [--nodes N | --movetime MS]");

}  // namespace
