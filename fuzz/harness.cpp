#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/log.h"
#include "driver/startup.h"
#include "position/check.h"
#include "search/clock.h"
#include "search/trans_table.h"

namespace tarvik::fuzz {

namespace {

// The engine works in a directory of its own, so the paths that libFuzzer
// takes (corpus folders, input files, artifact prefix) are made absolute first.
void absolute_paths(int* argc, char*** argv) {
    static std::string cwd = [] {
        char buffer[4096];
        return std::string(getcwd(buffer, sizeof buffer) ? buffer : ".");
    }();
    static std::vector<std::string> texts;
    static std::vector<char*> args;
    texts.reserve(*argc);
    for (int i = 0; i < *argc; i++) {
        std::string a = (*argv)[i];
        const std::string prefix = "-artifact_prefix=";
        if (i > 0 && a[0] != '-' && a[0] != '/') {
            a = cwd + "/" + a;
        } else if (a.rfind(prefix, 0) == 0 && a.size() > prefix.size() && a[prefix.size()] != '/') {
            a = prefix + cwd + "/" + a.substr(prefix.size());
        }
        texts.push_back(a);
    }
    for (std::string& t : texts) args.push_back(t.data());
    args.push_back(nullptr);
    *argv = args.data();
}

}  // namespace

void init_engine(int* argc, char*** argv) {
    absolute_paths(argc, argv);
    fatal_throws = true;
    // TARVIK_FUZZ_VERBOSE=1 keeps the engine's output, to replay a finding.
    const char* verbose = std::getenv("TARVIK_FUZZ_VERBOSE");
    if ((verbose == nullptr || verbose[0] != '1') &&
        std::freopen("/dev/null", "w", stdout) == nullptr)
        finding("cannot silence stdout");
    char dir[] = "/tmp/tarvik-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) finding("cannot make a working directory");
    start_up(false);
    unbuffer_streams();
}

void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n*** FINDING: %s %s\n", what, detail.c_str());
    std::abort();
}

void check_position(const char* step) {
    std::string fault = position_fault();
    if (!fault.empty()) finding(step, fault);
}

Text::Text(const uint8_t* data, size_t n) : bytes(new char[n + 1]), size(n) {
    std::memcpy(bytes, data, n);
    bytes[n] = '\0';
}

Text::~Text() {
    delete[] bytes;
}

}  // namespace tarvik::fuzz

// The searches test the processor clock at every node and stop once
// `time_limit` seconds have passed. Under the fuzzer that clock runs a
// thousand times fast and no limit is above 2 seconds, so that "st 0" costs
// about 0.1 ms, any search at most about 2 ms, and the analysis limit of
// 1000000 seconds cannot hold an input for long. The commands still compute
// their limits as the engine does; only the search sees the cap.
extern "C" clock_t clock() noexcept {
    constexpr int MAX_LIMIT = 2;
    double& limit = tarvik::search_clock.time_limit;
    if (limit > MAX_LIMIT) limit = MAX_LIMIT;
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return clock_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A fatal check in the middle of a journal pass leaves game.txt open: the
// engine would exit there, the fuzzer goes on. The targets are linked with
// --wrap=fopen,--wrap=fdopen,--wrap=fclose, so the harness sees every journal
// stream (the engine opens the journal as a descriptor and makes its streams
// with fdopen, which it uses for nothing else) and closes those that an input
// left open.
namespace {
std::vector<FILE*> journal_streams;
}

extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __real_fdopen(int fd, const char* mode);
extern "C" int __real_fclose(FILE* f);

extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
    FILE* f = __real_fopen(path, mode);
    if (f != nullptr && std::strcmp(path, "game.txt") == 0) journal_streams.push_back(f);
    return f;
}

extern "C" FILE* __wrap_fdopen(int fd, const char* mode) {
    FILE* f = __real_fdopen(fd, mode);
    if (f != nullptr) journal_streams.push_back(f);
    return f;
}

extern "C" int __wrap_fclose(FILE* f) {
    std::erase(journal_streams, f);
    return __real_fclose(f);
}

void tarvik::fuzz::close_journal_streams() {
    for (FILE* f : journal_streams) __real_fclose(f);
    journal_streams.clear();
}
