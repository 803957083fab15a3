#include "support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "driver/startup.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "position/fen.h"
#include "position/make_move.h"

using namespace tarvik;

#if defined(__SANITIZE_ADDRESS__)
// The engine frees nothing by design and death-test children start the engine
// again over the parent's tables, so leak reports would name only those; the
// leak scan of every child would also cost most of the suite's time.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace support {

void ensure_started() {
    static const bool started = (start_up(false), true);
    (void)started;
}

void set_up(const char* fen) {
    ensure_started();
    load_fen(fen);
}

void set_position(const std::string& fen) {
    set_up((fen + " ").c_str());
}

MoveWord root_move(const std::string& coord) {
    gen_root_moves();
    for (int i = 0; i < root_count; i++) {
        move_to_coord(root_list[i].move);
        if (coord == move_text) return root_list[i].move;
    }
    return MOVE_NONE;
}

void play(const std::vector<std::string>& coords) {
    for (const std::string& c : coords) {
        MoveWord m = root_move(c);
        if (m == MOVE_NONE) {
            ADD_FAILURE() << c << " is not a legal move here";
            return;
        }
        make_move(m);
    }
}

std::string root_coords() {
    gen_root_moves();
    std::string text;
    for (int i = 0; i < root_count; i++) {
        move_to_coord(root_list[i].move);
        if (i) text += ' ';
        text += move_text;
    }
    return text;
}

std::string pseudo_legal_coords() {
    MoveWord* base = move_stack_top;
    gen_all_moves(side_to_move);
    std::string text;
    for (MoveWord* m = base; m < move_stack_top; m++) {
        move_to_coord(*m);
        if (m != base) text += ' ';
        text += move_text;
    }
    move_stack_top = base;
    return text;
}

std::string run_tool(const std::string& args, int& status) {
    const char* tool = std::getenv("TARVIK_TOOL");
    status = -1;
    if (tool == nullptr) {
        ADD_FAILURE() << "TARVIK_TOOL is not set";
        return "";
    }
    std::string command = std::string(tool) + " " + args;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return "";
    }
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

int64_t bench_count(const std::string& name) {
    std::ifstream file(TARVIK_TEST_SOURCE_DIR "/bench/signature.txt");
    std::string key;
    int64_t value;
    while (file >> key) {
        if (key == name && file >> value) return value;
        file.ignore(1 << 20, '\n');  // the rest of the line: a comment or another count
    }
    return -1;
}

}  // namespace support
