// plain_cpp.h - included last by every file of plain C++ (core.cpp): it
// stops the build when a header of the server has come in, so that only
// the entry points (functions.cpp, through server.h) ever see the server's
// macros and its longjmp-based errors.
#pragma once

#if defined(POSTGRES_H) || defined(FMGR_H) || defined(C_H) || defined(PG_CONFIG_H)
#error "a header of the server in a file of plain C++: only the entry points (server.h) include them"
#endif
