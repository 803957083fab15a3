// The journal game.txt: the lock, and every opening of the file.
#include "driver/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "driver/words.h"

namespace tarvik {

namespace {

// The file the lock is held on, once start-up has opened it.
struct JournalIdentity {
    bool known;
    dev_t device;
    ino_t inode;
};
JournalIdentity locked_journal = {false, 0, 0};

// A descriptor of the journal opened with `flags`, or -1 when it cannot be
// opened or is not the journal. O_NONBLOCK keeps a FIFO from blocking the
// open; on a regular file it changes nothing. Once the journal is known it
// is never created: a new file would not be the locked one.
int open_journal_fd(int flags, bool create) {
    if (create && !locked_journal.known) flags |= O_CREAT;
    const int fd = open(JOURNAL_FILE, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || (locked_journal.known &&
                     (st.st_dev != locked_journal.device || st.st_ino != locked_journal.inode))) {
        close(fd);
        return -1;
    }
    return fd;
}

std::FILE* open_journal_stream(int flags, bool create, const char* mode, unsigned long open_line) {
    const int fd = open_journal_fd(flags, create);
    if (fd < 0) fatal_check(open_line);
    std::FILE* f = fdopen(fd, mode);
    if (f == nullptr) {
        close(fd);
        fatal_check(open_line);
    }
    return f;
}

}  // namespace

// Two engines in one directory would write one journal. The lock is held for
// the life of the process (the descriptor stays open).
void lock_journal() {
    const int fd = open(JOURNAL_FILE, O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    locked_journal = {true, st.st_dev, st.st_ino};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EWOULDBLOCK) {
        log_printf("another engine uses game.txt in this directory\n");
        fatal_check(917);
    }
    close(fd);  // no locks here (such as some network file systems): go on without
}

std::FILE* open_journal_for_reading(unsigned long open_line) {
    return open_journal_stream(O_RDONLY, false, "r", open_line);
}

void journal_append(unsigned long open_line, unsigned long close_line, const char* format, ...) {
    std::FILE* f = open_journal_stream(O_WRONLY | O_APPEND, true, "a", open_line);
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    if (std::fclose(f) != 0) fatal_check(close_line);
}

void empty_journal(unsigned long open_line, unsigned long close_line) {
    const int fd = open_journal_fd(O_WRONLY, true);
    if (fd < 0) fatal_check(open_line);
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        fatal_check(open_line);
    }
    if (close(fd) != 0) fatal_check(close_line);
}

void remove_journal_moves(int moves, unsigned long open_line, unsigned long truncate_line,
                          unsigned long close_line) {
    if (moves > MAX_TAKE_BACK) moves = MAX_TAKE_BACK;
    std::FILE* f = open_journal_stream(O_RDWR, false, "r+", open_line);
    // The lines are read as the replay reads them, so that exactly its last
    // moves go; starts[0] is the offset of the latest move line.
    long starts[MAX_TAKE_BACK] = {};
    int found = 0;
    char line[JOURNAL_LINE_SIZE];
    char word[WORD_SIZE];
    while (true) {
        const long start = std::ftell(f);
        if (std::fgets(line, sizeof line, f) == nullptr) break;
        line[std::strcspn(line, "\n")] = '\0';
        if (first_word(line, word) == nullptr) continue;
        for (int i = MAX_TAKE_BACK - 1; i > 0; i--) starts[i] = starts[i - 1];
        starts[0] = start;
        found++;
    }
    const int removed = found < moves ? found : moves;
    if (removed > 0 && ftruncate(fileno(f), starts[removed - 1]) != 0) {
        std::fclose(f);
        fatal_check(truncate_line);
    }
    if (std::fclose(f) != 0) fatal_check(close_line);
}

}  // namespace tarvik
