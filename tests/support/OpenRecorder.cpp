// Stands in for the program that the shell's "open" verb starts for the test's output files:
// it records the path it was given and the bytes the file held at that moment, in the file
// that KERROW_OPEN_LOG names.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    char log[MAX_PATH] = {};
    if (argc < 2 || GetEnvironmentVariableA("KERROW_OPEN_LOG", log, MAX_PATH) == 0)
        return 1;
    std::string record = std::string(argv[1]) + "\n";
    if (FILE* opened = std::fopen(argv[1], "rb")) {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), opened)) > 0)
            record.append(buffer, read);
        std::fclose(opened);
    }
    // Written whole under another name, then renamed, so the test never reads half of it.
    std::string partial = std::string(log) + ".part";
    FILE* out = std::fopen(partial.c_str(), "wb");
    if (out == nullptr)
        return 1;
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
    return MoveFileA(partial.c_str(), log) ? 0 : 1;
}
