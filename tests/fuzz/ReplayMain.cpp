// Runs a fuzz target over kept inputs without libFuzzer, so that the
// ordinary test suite (any compiler, any sanitizer) replays the seeds and
// every input a fuzz run found a fault with.
//
//   tiro-fuzz-replay-X DIR|FILE...   a rule broken aborts with its message

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s (%zu bytes)\n", file.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) {
                    Run(entry.path());
                    ++runs;
                }
        } else if (std::filesystem::exists(arg)) {
            Run(arg);
            ++runs;
        }
    }
    std::printf("%d inputs replayed\n", runs);
    return 0;
}
