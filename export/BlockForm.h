#pragma once

// The two forms of the output file: blocks between star lines, or Markdown.
enum class BlockForm { kPlain, kMarkdown };
