// Run-time loading of shared libraries by their Windows-style names.
#pragma once

namespace platform {

// An opaque handle on a loaded library; null when none is loaded.
using LibraryHandle = void*;

// The file name a library is looked for under: a trailing ".dll" (any case) becomes the
// platform's suffix, so "lame_enc.dll" is "lame_enc.so" here. Other names stay unchanged.
// Writes at most size bytes with the terminator; false when the name does not fit.
bool LibraryFileName(const char* name, char* out, int size);

// Loads the library called name (see LibraryFileName). A name holding a path separator is
// loaded from that path only; a bare name is looked for in the executable's own folder first,
// then in ../lib/korven/ from there (where an installed copy keeps it), then through the
// system's standard library search. The executable's folder is that of its real file, after
// symbolic links. Null when it cannot be loaded.
LibraryHandle LoadDynamicLibrary(const char* name);

// The address of the exported symbol name, or null when the library does not export it.
void* LibrarySymbol(LibraryHandle library, const char* name);

// Unloads a library loaded by LoadDynamicLibrary; a null handle is ignored.
void FreeDynamicLibrary(LibraryHandle library);

}  // namespace platform
