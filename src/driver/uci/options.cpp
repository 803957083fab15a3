#include "driver/uci/options.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "driver/uci/input_queue.h"
#include "driver/words.h"
#include "eval/evaluate.h"
#include "search/bench.h"
#include "search/level.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

constexpr OptionSpec OPTION_SPECS[] = {
    {THREADS, "Threads", OptionType::SPIN, 1, 1, MOST_THREADS, nullptr},
    {HASH, "Hash", OptionType::SPIN, tt_megabytes(TT_DEFAULT_SIZE), TT_MIN_MB, TT_MAX_MB, nullptr},
    {PONDER, "Ponder", OptionType::CHECK, 0, 0, 0, nullptr},
    {CLEAR_HASH, "Clear Hash", OptionType::BUTTON, 0, 0, 0, clear_hash_tables},
    {MOVE_OVERHEAD, "Move Overhead", OptionType::SPIN, 30, 0, 5000, nullptr},
    {MULTI_PV, "MultiPV", OptionType::SPIN, 1, 1, MOST_LINES, nullptr},
    {LIMIT_STRENGTH, "UCI_LimitStrength", OptionType::CHECK, 0, 0, 0, nullptr},
    {UCI_ELO, "UCI_Elo", OptionType::SPIN, LEVEL_ELO_FULL, LEVEL_ELO_LOWEST, LEVEL_ELO_FULL,
     nullptr},
    {SKILL_LEVEL, "Skill Level", OptionType::SPIN, SKILL_LEVEL_FULL, 0, SKILL_LEVEL_FULL, nullptr},
    {SEED, "Seed", OptionType::SPIN, 0, 0, INT_MAX, start_choices},
    {SHOW_WDL, "UCI_ShowWDL", OptionType::CHECK, 0, 0, 0, nullptr},
};

// Every option has its row, at the place of its OptionIndex: a row out of
// place would give one option's value to another.
constexpr bool specs_in_order() {
    for (int i = 0; i < OPTION_COUNT; i++) {
        if (OPTION_SPECS[i].index != i) return false;
    }
    return true;
}
static_assert(std::size(OPTION_SPECS) == OPTION_COUNT, "an option without its row");
static_assert(specs_in_order(), "an option's row out of its place");

constexpr std::array<int, OPTION_COUNT> default_values() {
    std::array<int, OPTION_COUNT> values{};
    for (const OptionSpec& o : OPTION_SPECS) values[o.index] = o.default_value;
    return values;
}

// A spin's value: all of `text` a number within the bounds.
bool read_spin(const OptionSpec& o, const char* text, int& value) {
    char* end;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < o.min || v > o.max) return false;
    value = int(v);
    return true;
}

// The tokens from `i` up to `stop` (or the end) joined by single blanks into
// `text`, cut to its size; returns the index where it stopped.
int join_words(int i, const char* stop, char (&text)[WORD_SIZE]) {
    text[0] = '\0';
    for (int length = 0; i < token_count && (stop == nullptr || !is(tokens[i], stop)); i++) {
        length += std::snprintf(text + length, sizeof text - length, "%s%s", length ? " " : "",
                                tokens[i]);
        length = std::min(length, int(sizeof text) - 1);
    }
    return i;
}

}  // namespace

std::array<int, OPTION_COUNT> option_values = default_values();

void apply_hash_option() {
    const int megabytes = std::bit_floor(unsigned(option_value(HASH)));
    if (megabytes == tt_megabytes(tt_size)) return;
    if (!resize_trans_tables(tt_entries(megabytes))) {
        log_printf("info string no memory for a Hash of %d MB, it stays at %d MB\n", megabytes,
                   tt_megabytes(tt_size));
    }
}

void apply_threads_option() {
    // The count asked for last: a shortfall is told once, not at every isready.
    static int asked = 1;
    const int threads = option_value(THREADS);
    if (threads == asked) return;
    asked = threads;
    const int got = set_search_threads(threads);
    if (got < threads) {
        log_printf("info string only %d of %d threads could be started\n", got, threads);
    }
}

int level_elo() {
    if (option_value(LIMIT_STRENGTH)) return option_value(UCI_ELO);
    const int skill = option_value(SKILL_LEVEL);
    return skill < SKILL_LEVEL_FULL ? skill_level_elo(skill) : LEVEL_ELO_FULL;
}

void start_choices() {
    const int seed = option_value(SEED);
    seed_choices(seed != 0 ? uint64_t(seed) : fresh_seed());
}

void print_options() {
    for (const OptionSpec& o : OPTION_SPECS) {
        switch (o.type) {
            case OptionType::CHECK:
                log_printf("option name %s type check default %s\n", o.name,
                           o.default_value ? "true" : "false");
                break;
            case OptionType::SPIN:
                log_printf("option name %s type spin default %d min %d max %d\n", o.name,
                           o.default_value, o.min, o.max);
                break;
            case OptionType::BUTTON:
                log_printf("option name %s type button\n", o.name);
                break;
        }
    }
}

void set_option() {
    char name[WORD_SIZE];
    char value[WORD_SIZE];
    const int i = join_words(token_count > 1 && is(tokens[1], "name") ? 2 : 1, "value", name);
    // The value is the rest of the line: "42 extra" is no number.
    join_words(i + 1, nullptr, value);
    for (const OptionSpec& o : OPTION_SPECS) {
        if (strcasecmp(o.name, name) != 0) continue;
        int& value_of = option_values[o.index];
        switch (o.type) {
            case OptionType::CHECK:
                if (strcasecmp(value, "true") == 0 || strcasecmp(value, "false") == 0) {
                    value_of = strcasecmp(value, "true") == 0;
                    if (o.after_change != nullptr) o.after_change();
                } else {
                    log_printf("info string %s takes true or false\n", o.name);
                }
                break;
            case OptionType::SPIN:
                if (!read_spin(o, value, value_of)) {
                    log_printf("info string %s takes a number from %d to %d\n", o.name, o.min,
                               o.max);
                } else if (o.after_change != nullptr) {
                    o.after_change();
                }
                break;
            case OptionType::BUTTON:
                o.after_change();
                break;
        }
        return;
    }
    log_printf("info string unknown option %s\n", name);
}

}  // namespace tarvik
