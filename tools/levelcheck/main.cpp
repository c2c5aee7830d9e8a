// levelcheck: reads a level file as the game reads it and reports each level
// and every problem found. Exit status 0 when clean, 1 on problems, 2 on a
// usage or file error.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "levelcheck/LevelCheck.h"

int main(int argc, char** argv) {
    levelcheck::ReadOptions options;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lf") == 0) {
            options.LfEndsLine = true;
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (path == nullptr) {
        std::cerr << "usage: levelcheck [--lf] <level-file>\n"
                     "  --lf  also end lines at a lone LF (for sources kept with LF line ends)\n";
        return 2;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::cerr << "levelcheck: " << path << " is a directory\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "levelcheck: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return 2;
    }
    levelcheck::FileReport report = levelcheck::CheckLevels(in, options);
    if (in.bad()) {
        std::cerr << "levelcheck: error reading " << path << "\n";
        return 2;
    }
    std::cout << path << "\n" << levelcheck::FormatReport(report);
    return report.ProblemCount() == 0 ? 0 : 1;
}
