// export.h - what the shared library exports, and the ABI's version.
//
// The library is built with hidden symbols: only what the public headers
// mark DAYCOUNT_API is seen from outside libdaycount.so, so that the engine
// inside it stays private.  Everything public sits in namespace daycount's
// inline namespace v2: a program built against one ABI version never binds
// to another's symbols.  The version of the ABI is kept beside the
// project's (version.h), and a change of it changes the library's SONAME.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define DAYCOUNT_API __attribute__((visibility("default")))
#else
#define DAYCOUNT_API
#endif
