/*
 * Keeps the list of commands and runs the one named by the first argument. Register objects fill
 * the list during static initialisation, so it is complete when main searches it. main then starts
 * the engine and hands over the full argument array, and the command's return value becomes the
 * exit status. The helpers turn arguments or input lines into the text that load_fen takes, and
 * bad usage ends with status 2.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "position/fen.h"
#include "tool.h"

namespace tool {

namespace {
std::vector<Command>& commands() {
    // A local static is built on first use, so a Register constructor in another source file can
    // append safely whatever the initialisation order.
    static std::vector<Command> list;
    return list;
}

void print_usage_all() {
    std::fprintf(stderr, "usage: tarvik-tool COMMAND ARGS...\n");
    for (const Command& c : commands()) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
}
}  // namespace

Register::Register(const char* name, CommandFn run, const char* usage) {
    // Only the pointers are stored, so the strings must live as long as the program, as literals
    // do.
    commands().push_back({name, run, usage});
}

// A FEN quoted as one argument and the same FEN split into words give the same text.
std::string fen_from_args(int argc, char** argv, int first) {
    if (first >= argc) return INITIAL_FEN;
    std::string fen;
    for (int i = first; i < argc; i++) {
        fen += argv[i];
        fen += ' ';
    }
    return fen;
}

int run_batch(int argc, char** argv, int first, void (*answer)()) {
    if (first < argc) {
        tarvik::load_fen(fen_from_args(argc, argv, first).c_str());
        answer();
        return 0;
    }
    std::string line;
    int c;
    while (true) {
        line.clear();
        while ((c = std::getchar()) != EOF && c != '\n') line += char(c);
        // Input ending in a newline leaves an empty line at the end of file, which gets no answer.
        if (c == EOF && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += ' ';
        tarvik::load_fen(line.c_str());
        answer();
        // A last line without a newline has been answered by now, so the loop stops here.
        if (c == EOF) break;
    }
    return 0;
}

bool parse_int(const char* text, long low, long high, int& value) {
    char* end;
    long v = std::strtol(text, &end, 10);
    // The first test refuses text without a number, the second trailing characters. Since value is
    // written only on success, a caller's default survives a failure.
    if (end == text || *end != '\0' || v < low || v > high) return false;
    value = int(v);
    return true;
}

int usage_error(const char* name) {
    for (const Command& c : commands()) {
        if (std::strcmp(c.name, name) == 0) {
            std::fprintf(stderr, "usage: tarvik-tool %s %s\n", c.name, c.usage);
            return 2;
        }
    }
    // Reached when no registered command has this name.
    print_usage_all();
    return 2;
}

}  // namespace tool

int main(int argc, char** argv) {
    if (argc < 2) {
        tool::print_usage_all();
        return 2;
    }
    for (const tool::Command& c : tool::commands()) {
        if (std::strcmp(c.name, argv[1]) == 0) {
            // Startup waits until the name has matched, so an unknown command costs only the usage
            // text.
            tarvik::start_up(false);
            return c.run(argc, argv);
        }
    }
    tool::print_usage_all();
    return 2;
}
