// A client of make's jobserver: the pool of tokens that GNU make shares with
// the programs it runs. A program holds one token for every job it runs
// beyond its first (its first runs on the slot make gave the program itself)
// and gives each back when that job has ended, so that make -jN never runs
// more than N jobs, however many of them are started by programs below it.
//
// make names its jobserver in MAKEFLAGS in one of three forms; which form is
// meant is read by the engine (engine/jobserver.h), the opening is done here:
//   a pair of inherited descriptors  --jobserver-auth=R,W  (make 4.3, POSIX)
//   a named pipe                     --jobserver-auth=fifo:PATH  (make 4.4)
//   a named semaphore                --jobserver-auth=NAME  (make on Windows)
// A token of the pipe forms is one byte; it goes back as the byte it was.
#pragma once

enum plat_jobserver_kind {
    PLAT_JOBSERVER_PIPE = 1,
    PLAT_JOBSERVER_FIFO = 2,
    PLAT_JOBSERVER_SEMAPHORE = 3,
};

struct plat_jobserver_place {
    plat_jobserver_kind kind;
    int read_fd;  // PLAT_JOBSERVER_PIPE: the descriptors make handed down
    int write_fd;
    const char* name;  // PLAT_JOBSERVER_FIFO: the pipe's path; SEMAPHORE: its name
};

struct plat_jobserver;

// Opens the jobserver; null when this platform has no such form or the place
// is not usable: descriptors that are closed, or are not pipes open for
// reading and writing (make closes them for commands it does not take for
// recursive makes, and the numbers may then name some other file), a path
// that is not a named pipe, a semaphore that does not exist.
plat_jobserver* plat_jobserver_open(const plat_jobserver_place* place);

// Takes one token into *token: 1 when taken. Without wait, 0 when none is
// free at this moment. With wait, blocks until a token is taken or until
// the caller has something else to attend to, and then returns 0: a child
// process of this program has ended (and is not waited for yet), or an
// interrupt has been recorded (plat_interrupt_pending). -1 when the
// jobserver has failed (make has gone): the caller goes on without it.
int plat_jobserver_take(plat_jobserver* server, int wait, unsigned char* token);

// Gives a token back; 0, or -1 when it could not be written.
int plat_jobserver_give(plat_jobserver* server, unsigned char token);

// Releases what the client opened; the descriptors make handed down stay
// open. A null server is allowed.
void plat_jobserver_close(plat_jobserver* server);
