// The parallel build's share of make's jobserver. When velk runs under
// GNU make -jN with a jobserver, it holds a token for every tool it runs
// beyond its first, so that make and every velk below it run at most N
// tools together. Without a jobserver (or with one that cannot be used),
// every call admits at once and -j works alone.
//
// The module owns the connection and the tokens held; jobserver_disconnect,
// which engine_cleanup calls on every way out, gives all of them back.
#pragma once

#include <string>

#include "platform/jobserver.h"

// Where MAKEFLAGS says the jobserver is.
struct jobserver_auth {
    plat_jobserver_kind kind = PLAT_JOBSERVER_PIPE;
    int read_fd = -1;
    int write_fd = -1;
    std::string name;  // the named pipe's path or the semaphore's name
};

// Reads MAKEFLAGS: the last --jobserver-auth= (or make 4.1's
// --jobserver-fds=) among the options, before the variables that follow a
// lone "--". A blank inside a value is escaped by a backslash. false when
// none is named or the value has no form known here.
bool jobserver_parse(const char* makeflags, jobserver_auth* auth);

// Connects to the jobserver that MAKEFLAGS names, if any; a second call while
// connected changes nothing. Called before the first tool of a parallel build.
void jobserver_connect();

// A token for one more tool, asked for while at least one other tool of
// this build runs (the first runs on the slot make gave velk and needs
// none). 1 when a token was taken, or when there is no jobserver. Otherwise
// 0: without wait at once; with wait only after blocking until a token came,
// or a child of ours ended, or an interrupt was recorded, so that the
// caller, given 0, waits for its children and asks again.
int jobserver_acquire(int wait);

// Gives back one token taken for a tool that has now ended.
void jobserver_release();

// Gives every token back and closes the connection.
void jobserver_disconnect();

// The number of tokens held now.
int jobserver_tokens_held();
