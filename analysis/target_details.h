#pragma once

#include <cstdint>

#include "core/string.h"

class OutputStream;

// Appends "\r\nTARGET DETAILS\r\n" and the report on the MP3 file at path to sink as UTF-16
// text, as the batch run prints it after an encode. Returns how the file was read: a
// FileError code (kSuccess when it was analysed, kNotFound when it does not exist) or one of
// FileWindow's (analysis/file_window.h), whose messages FileWindow::Message gives.
int32_t WriteTargetDetails(const String& path, OutputStream& sink);
