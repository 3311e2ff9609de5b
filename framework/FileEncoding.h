#pragma once

// How the output file holds its texts: in the system's ANSI code page, or in UTF-8 after a
// byte order mark.
enum class FileEncoding { kAnsi, kUtf8 };
