// Build tool: writes every file of the web build into a C++ table, each one
// brotli-compressed (also where that does not make it smaller).
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_assets DIST_DIR OUTPUT.cpp\n";
        return 2;
    }
    const fs::path dist = argv[1];
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "embed_assets: no files in " << dist << "\n";
        return 1;
    }

    std::ostringstream out;
    out << "// Generated from the web build. Do not edit.\n#include \"main/assets.h\"\n\nnamespace orvalis {\nnamespace {\n";
    std::ostringstream table;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i], std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(raw.size()) + 64);
        std::size_t packed_size = packed.size();
        if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                   reinterpret_cast<const std::uint8_t*>(raw.data()), &packed_size, packed.data())) {
            std::cerr << "embed_assets: compression failed for " << files[i] << "\n";
            return 1;
        }
        out << "const unsigned char asset_" << i << "[] = {";
        for (std::size_t b = 0; b < packed_size; ++b) {
            if (b % 24 == 0) out << "\n";
            out << static_cast<unsigned>(packed[b]) << ",";
        }
        out << "\n};\n";
        const std::string key = "/" + fs::relative(files[i], dist).generic_string();
        table << "    {\"" << key << "\", asset_" << i << ", " << packed_size << ", " << raw.size() << "},\n";
    }
    out << "\nconst AssetEntry entries[] = {\n" << table.str() << "};\n\n}  // namespace\n\n"
        << "std::span<const AssetEntry> embedded_assets() { return entries; }\n\n}  // namespace orvalis\n";

    const fs::path target = argv[2];
    const std::string text = out.str();
    std::ifstream existing(target, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
    if (old == text) return 0;  // keep the timestamp so nothing rebuilds
    std::ofstream(target, std::ios::binary) << text;
    return 0;
}
