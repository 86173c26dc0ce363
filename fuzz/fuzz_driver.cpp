// Runs a fuzz target without libFuzzer (GCC builds): replays every corpus file, then feeds the
// target mutations of the corpus drawn from a fixed seed, so a run repeats exactly. Takes
// libFuzzer's option names, so one command line serves both:
//   TARGET [-runs=N] [-max_total_time=S] [-seed=N] [-max_len=N] [-artifact_prefix=P] CORPUS...
// A crash (a sanitizer report, an abort) leaves the input that caused it in P + "crash-input".
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

// What the death callback writes out: set before each run.
const Bytes* gCurrent = nullptr;
std::string gArtifact = "crash-input";

void saveCurrent() {
  if (!gCurrent) return;
  if (std::FILE* f = std::fopen(gArtifact.c_str(), "wb")) {
    std::fwrite(gCurrent->data(), 1, gCurrent->size(), f);
    std::fclose(f);
    std::fprintf(stderr, "fuzz: the input is in %s\n", gArtifact.c_str());
  }
}

Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mutator {
 public:
  Mutator(uint64_t seed, std::size_t maxLen, const std::vector<Bytes>& corpus)
      : rng_(seed), maxLen_(maxLen), corpus_(corpus) {}

  Bytes next(const Bytes& base) {
    Bytes b = base;
    const int n = 1 + static_cast<int>(pick(8));
    for (int i = 0; i < n; ++i) mutate(b);
    if (b.size() > maxLen_) b.resize(maxLen_);
    return b;
  }

 private:
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

  void mutate(Bytes& b) {
    static const uint8_t kInteresting[] = {0,   1,   0x7f, 0x80, 0xff, '0', '1',  '9',  '-', '.', 'e', '{', '}',
                                           '[', ']', '"',  ',',  ':',  ' ', '\n', '\\', '/', '#', '@', '<', '>'};
    switch (pick(b.empty() ? 2 : 9)) {
      case 0:  // insert random bytes
      case 1: {
        const std::size_t at = pick(b.size() + 1), len = 1 + pick(8);
        Bytes ins(len);
        for (auto& c : ins) c = static_cast<uint8_t>(rng_());
        b.insert(b.begin() + static_cast<long>(at), ins.begin(), ins.end());
        break;
      }
      case 2: b[pick(b.size())] ^= static_cast<uint8_t>(1u << pick(8)); break;
      case 3: b[pick(b.size())] = kInteresting[pick(sizeof kInteresting)]; break;
      case 4: b[pick(b.size())] = static_cast<uint8_t>(rng_()); break;
      case 5: {  // erase a range
        const std::size_t at = pick(b.size()), len = 1 + pick(std::min<std::size_t>(b.size() - at, 64));
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
        break;
      }
      case 6: {  // repeat a range (deep nesting, long numbers)
        const std::size_t at = pick(b.size()), len = 1 + pick(std::min<std::size_t>(b.size() - at, 16));
        const Bytes chunk(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
        const std::size_t times = 1 + pick(pick(2) ? 4 : 200);
        for (std::size_t t = 0; t < times && b.size() < maxLen_; ++t)
          b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
        break;
      }
      case 7: {  // splice in a piece of another corpus entry
        const Bytes& other = corpus_[pick(corpus_.size())];
        if (other.empty()) break;
        const std::size_t from = pick(other.size()), len = 1 + pick(std::min<std::size_t>(other.size() - from, 64));
        const std::size_t at = pick(b.size() + 1);
        b.insert(b.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                 other.begin() + static_cast<long>(from + len));
        break;
      }
      default: {  // a decimal number somewhere
        static const char* const kNumbers[] = {"0",  "-1",         "2147483648", "9223372036854775808", "1e309", "nan",
                                               "-0", "4294967296", "0.000001",   "99999999999999999999"};
        const std::string s = kNumbers[pick(std::size(kNumbers))];
        b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), s.begin(), s.end());
      }
    }
  }

  std::mt19937_64 rng_;
  std::size_t maxLen_;
  const std::vector<Bytes>& corpus_;
};

bool option(const char* arg, const char* name, std::string& value) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  value = arg + n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long long runs = -1;  // mutations after the corpus; -1: until the time is up
  double seconds = 0;   // 0: no time limit
  uint64_t seed = 1;
  std::size_t maxLen = 4096;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (option(argv[i], "-runs=", v)) runs = std::atoll(v.c_str());
    else if (option(argv[i], "-max_total_time=", v)) seconds = std::atof(v.c_str());
    else if (option(argv[i], "-seed=", v)) seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (option(argv[i], "-max_len=", v)) maxLen = std::strtoull(v.c_str(), nullptr, 10);
    else if (option(argv[i], "-artifact_prefix=", v)) gArtifact = v + "crash-input";
    else if (argv[i][0] == '-') std::cerr << "fuzz: ignoring " << argv[i] << "\n";
    else if (std::filesystem::is_directory(argv[i])) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::directory_iterator(argv[i]))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());  // the same order on every machine
      for (const auto& f : files) corpus.push_back(readFile(f));
    } else {
      corpus.push_back(readFile(argv[i]));
    }
  }
  if (runs < 0 && seconds <= 0) runs = 1000;
  if (corpus.empty()) corpus.emplace_back();
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCurrent);

  const auto start = std::chrono::steady_clock::now();
  long long executions = 0;
  for (const Bytes& b : corpus) {
    gCurrent = &b;
    LLVMFuzzerTestOneInput(b.data(), b.size());
    ++executions;
  }
  // A random walk: each mutant may be the base of the next, restarting from the corpus now and then.
  Mutator mutator(seed, maxLen, corpus);
  std::mt19937_64 walk(seed ^ 0x9e3779b97f4a7c15ull);
  Bytes current = corpus[0];
  for (long long i = 0; runs < 0 || i < runs; ++i) {
    if ((i & 63) == 0 && seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
      break;
    if (walk() % 8 == 0) current = corpus[walk() % corpus.size()];
    Bytes input = mutator.next(current);
    gCurrent = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++executions;
    current = std::move(input);
  }
  gCurrent = nullptr;
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("fuzz: %lld executions in %.1f s (%.0f/s), %zu corpus inputs, seed %llu\n", executions, took,
              took > 0 ? executions / took : 0.0, corpus.size(), static_cast<unsigned long long>(seed));
  return 0;
}
