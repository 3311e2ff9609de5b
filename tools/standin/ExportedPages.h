#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "DocumentTree.h"

// Which of the pages handed to the plug-in it wrote into its file, by kind, as the file shows
// them after the pass: each block's title (the line after a line of 70 stars at the file's
// start or after an empty line) is matched with the next handed page of that title, white
// space at the title's ends left out, as the plug-in leaves it out. A body line of 70 stars
// after an empty line would be taken for a block; the plug-in's bodies are the pages' texts,
// where such a line is rare.
struct ExportedPages {
    size_t byKind[kWebPage + 1] = {};  // by PageKind
};

// False when the file cannot be read or is no file on a disk (the null device, say), whose
// blocks cannot be seen. `handed` lists the pages handed, by index into `pages`, in order.
bool CountExportedPages(const std::wstring& outputFile, const std::vector<DocumentPage>& pages,
                        const std::vector<size_t>& handed, ExportedPages& exported);
