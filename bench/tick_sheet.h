#pragma once
// The sheet the tick benchmarks scan: 100 labels in groups of 10, each a key.

#include <filesystem>
#include <fstream>

namespace scankeys::bench {

inline void WriteTickSheet(const std::filesystem::path& file) {
    std::ofstream sheet(file, std::ios::binary);
    sheet << "[def]\r\nID=s\r\nlabel_num=100\r\n[labels]\r\n";
    for (int i = 0; i < 100; ++i)
        sheet << "label" << i << "=k" << i << "," << i / 10 << "," << i % 10 * 40 << "," << i / 10 * 20
              << ",38,18,0,1,65\r\n";
}

}  // namespace scankeys::bench
