// Appending to the journal: every line on a line of its own, and a line that
// cannot be written whole leaves the file as it was.
#include "driver/journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/log.h"

using namespace tarvik;

namespace {

// A journal of its own in a fresh folder, as the engine's journal_path for
// the test's length; the hooks are reset afterwards.
class JournalFile : public ::testing::Test {
   protected:
    void SetUp() override {
        char dir[] = "/tmp/tarvik-journal-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        path_ = std::string(dir) + "/game.txt";
        std::strcpy(saved_path_, journal_path);
        std::strcpy(journal_path, path_.c_str());
    }
    void TearDown() override {
        std::strcpy(journal_path, saved_path_);
        journal_write_limit = -1;
        std::remove(path_.c_str());
        rmdir(path_.substr(0, path_.rfind('/')).c_str());
    }
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string read() {
        std::ostringstream text;
        text << std::ifstream(path_, std::ios::binary).rdbuf();
        return text.str();
    }
    // The fatal line of one append of "%7s\n" with `san`, or 0; it prints
    // the reason of the failed write (a full disk here) and that line, and
    // nothing else.
    unsigned long append(const char* san) {
        fatal_throws = true;
        unsigned long line = 0;
        ::testing::internal::CaptureStdout();
        try {
            journal_append(873, 876, "%7s\n", san);
        } catch (const FatalExit& e) {
            line = e.line;
        }
        fatal_throws = false;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  line == 0 ? ""
                            : "Error (" + path_ + " cannot be written): No space left on device\n" +
                                  "??tarvik::" + std::to_string(line) + "\n");
        return line;
    }

    std::string path_;
    char saved_path_[PATH_MAX];
};

TEST_F(JournalFile, AnAppendStartsOnALineOfItsOwn) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "     d4\n"},
        {"     e4\n", "     e4\n     d4\n"},
        {"     e4", "     e4\n     d4\n"},                            // the newline cut off
        {"     e4\n     g6 tar", "     e4\n     g6 tar\n     d4\n"},  // a line cut in the middle
        {"     e4\n     g6 tarvik -21.000\n\n", "     e4\n     g6 tarvik -21.000\n\n     d4\n"},
    };
    for (const auto& c : cases) {
        write(c.before);
        EXPECT_EQ(append("d4"), 0u) << c.before;
        EXPECT_EQ(read(), c.after) << c.before;
    }
}

// A full disk takes some bytes of a line and refuses the rest: the bytes it
// took are taken back before the fatal line of the failed write.
TEST_F(JournalFile, AShortWriteLeavesTheJournalAsItWas) {
    const struct {
        const char* before;
        long written;  // bytes the disk takes
    } cases[] = {
        {"     e4\n", 3}, {"     e4\n", 0}, {"     e4\n", 7},
        {"     e4", 1},   {"     e4", 5},   {"", 2},
    };
    for (const auto& c : cases) {
        write(c.before);
        journal_write_limit = c.written;
        EXPECT_EQ(append("e5"), 876u) << c.before << " " << c.written;
        EXPECT_EQ(read(), c.before) << c.written;
    }
    // The line and the newline before it go through once the disk takes both.
    write("     e4");
    journal_write_limit = 9;
    EXPECT_EQ(append("e5"), 0u);
    EXPECT_EQ(read(), "     e4\n     e5\n");
}

// A front end that keeps the game itself may append only to the journal it
// wrote: any change by someone else, even of the same length, shows.
TEST_F(JournalFile, TheJournalIsUnchangedOnlyWhileItHoldsWhatTheEngineWrote) {
    const struct {
        const char* name;
        const char* file;  // the journal's text after the change; nullptr: none
    } cases[] = {
        {"as written", nullptr},
        {"a foreign line after it", "     e4\n     e5\n    zzz\n"},
        {"a foreign line between", "     e4\n    zzz\n     e5\n"},
        {"the same length, one letter changed", "     e4\n     e6\n"},
        {"its last newline cut", "     e4\n     e5"},
        {"emptied", ""},
    };
    for (const auto& c : cases) {
        empty_journal(681, 682);
        EXPECT_TRUE(journal_unchanged()) << c.name;
        append("e4");
        append("e5");
        if (c.file != nullptr) write(c.file);
        EXPECT_EQ(journal_unchanged(), c.file == nullptr) << c.name;
    }
    // What a take-back leaves of the engine's own text is still known as its
    // own; after someone else's change it is not.
    empty_journal(681, 682);
    append("e4");
    append("e5");
    remove_journal_moves(1, 881, 882, 883);
    EXPECT_TRUE(journal_unchanged());
    append("d5");
    EXPECT_TRUE(journal_unchanged());
    EXPECT_EQ(read(), "     e4\n     d5\n");
    write("     e4\n    zzz\n     d5\n");
    remove_journal_moves(1, 881, 882, 883);
    EXPECT_FALSE(journal_unchanged());
    empty_journal(681, 682);
    append("d4");
    EXPECT_TRUE(journal_unchanged());
    EXPECT_EQ(read(), "     d4\n");
}

}  // namespace
