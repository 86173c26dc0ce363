// The autopilot plays every mission list of every vehicle on every map, headless, each list in a
// process of its own (several at once), and prints the table of missions finished per vehicle
// and map with the game time they took and the wall time, then whatever stopped a list.
//
//   missions_table [--jobs N] [--map M]... [--vehicle V]...
//
// Exits 1 when a list was not finished: a mission the autopilot cannot finish is a fault of the
// map or of the driving.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/missions_play.h"

namespace snow::bench {
namespace {

// Packs a run for the pipe: a first line of ten numbers split by blanks, then one line per
// message. The stream keeps six significant digits, so 1234.56789 s arrives as 1234.57. The map
// and vehicle are left out because the parent has already set them in its own copy.
std::string encode(const ListRun& r) {
  std::ostringstream o;
  o << r.missions << ' ' << r.finished << ' ' << r.simSeconds << ' ' << r.wallSeconds << ' ' << r.backInGarage << ' '
    << r.tally.failures << ' ' << r.tally.backOuts << ' ' << r.tally.giveUps << ' ' << r.peakKb << ' ' << r.refuels
    << '\n';
  if (!r.error.empty()) o << "error: " << r.error << '\n';
  for (const auto& t : r.trouble) o << t << '\n';
  return o.str();
}

// Reads the numbers in the order encode() wrote them, so a field added to one must be added at the
// same place in the other. Empty text means the child wrote nothing; that sets the error and
// leaves the counts at zero.
void decode(const std::string& text, ListRun& r) {
  std::istringstream in(text);
  std::string first;
  if (!std::getline(in, first)) {
    r.error = "the list's process ended without a report";
    return;
  }
  std::istringstream f(first);
  f >> r.missions >> r.finished >> r.simSeconds >> r.wallSeconds >> r.backInGarage >> r.tally.failures >>
      r.tally.backOuts >> r.tally.giveUps >> r.peakKb >> r.refuels;
  for (std::string line; std::getline(in, line);) r.trouble.push_back(line);
}

// A running process, the read end of its pipe, the index of its list in `runs`, and the part of
// its report received so far.
struct Child {
  pid_t pid;
  int fd;
  std::size_t task;
  std::string text;
};

int usage() {
  std::fprintf(stderr, "usage: missions_table [--jobs N] [--map M]... [--vehicle V]...\n");
  return 2;
}

// Drops the fraction and never carries into hours: 754.9 s gives 12:34, 3725 s gives 62:05.
std::string minutes(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>(s) / 60, static_cast<int>(s) % 60);
  return buf;
}

}  // namespace
}  // namespace snow::bench

int main(int argc, char** argv) {
  using namespace snow::bench;
  // Half the hardware threads, at least one: 8 give 4, while 1, or the 0 returned when the count
  // is unknown, gives 1.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
  std::vector<int> maps, vehicles;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const int v = std::atoi(argv[++i]);
    if (a == "--jobs" && v > 0) jobs = static_cast<unsigned>(v);
    else if (a == "--map" && v >= 0 && v < kMaps) maps.push_back(v);
    else if (a == "--vehicle" && v >= 0 && v < kVehicles) vehicles.push_back(v);
    else return usage();
  }
  // Without a filter the run covers the whole range; both left out make 4 x 7 = 28 lists.
  if (maps.empty())
    for (int m = 0; m < kMaps; ++m) maps.push_back(m);
  if (vehicles.empty())
    for (int v = 0; v < kVehicles; ++v) vehicles.push_back(v);

  std::vector<ListRun> runs;
  for (int m : maps)
    for (int v : vehicles) {
      ListRun r;
      r.map = m;
      r.vehicle = v;
      runs.push_back(r);
    }
  const auto start = std::chrono::steady_clock::now();
  std::vector<Child> live;
  std::size_t next = 0;
  // Empties the stdio buffers before the first fork, so that no child starts with a copy of
  // pending output.
  std::fflush(nullptr);
  while (next < runs.size() || !live.empty()) {
    while (next < runs.size() && live.size() < jobs) {
      int p[2];
      if (pipe(p) != 0) return 1;
      const pid_t pid = fork();
      if (pid == 0) {
        close(p[0]);
        // The child works on its own copy of `runs`, so its result can reach the parent only
        // through the pipe. The save store stays in memory here.
        const std::string report = encode(playList(runs[next].map, runs[next].vehicle, false));
        std::size_t done = 0;
        // A pipe may take fewer bytes than offered, so the rest is sent from where the last write
        // stopped.
        while (done < report.size()) {
          const ssize_t n = write(p[1], report.data() + done, report.size() - done);
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent.
        _exit(0);
      }
      // The parent must drop its write end before the next fork: a copy held here or by a later
      // child would keep the pipe open, and the read below would never see its end.
      close(p[1]);
      live.push_back({pid, p[0], next++, {}});
    }
    // Read whichever report is there; a child's report ends when its pipe closes.
    for (auto it = live.begin(); it != live.end();) {
      char buf[4096];
      const ssize_t n = read(it->fd, buf, sizeof buf);
      // One read may bring only part of a report, so the pieces are gathered and decoded once the
      // pipe has ended.
      if (n > 0) {
        it->text.append(buf, static_cast<std::size_t>(n));
        ++it;
        continue;
      }
      // Waiting for the child reaps it and yields its status. Its place in `live` is then free for
      // the next list.
      close(it->fd);
      int status = 0;
      waitpid(it->pid, &status, 0);
      ListRun& r = runs[it->task];
      decode(it->text, r);
      // Checked after decode(), so that a crash replaces the error set for an empty report.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.error = "the list's process crashed";
      std::fprintf(stderr, "map %d vehicle %d: %d of %d missions, %s game time\n", r.map, r.vehicle, r.finished,
                   r.missions, minutes(r.simSeconds).c_str());
      it = live.erase(it);
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Points into `runs`, which must not grow or shrink from here on.
  std::map<std::pair<int, int>, const ListRun*> at;
  for (const ListRun& r : runs) at[{r.map, r.vehicle}] = &r;
  std::printf(
      "Missions finished by the autopilot, per vehicle (rows) and map (columns): finished/total "
      "(game time m:ss, wall s)\n\n| vehicle |");
  for (int m : maps) std::printf(" %d %s |", m, kMapScenes[m]);
  std::printf("\n|---|");
  for (std::size_t i = 0; i < maps.size(); ++i) std::printf("---|");
  std::printf("\n");
  int all = 0, done = 0;
  // `busy` adds up the wall time of the lists, which overlap when several run at once; 3600 s of
  // game time over 90 s busy is 40 game seconds per wall second per process.
  double sim = 0, busy = 0;
  long peak = 0;
  const ListRun* longest = nullptr;
  for (int v : vehicles) {
    std::printf("| %d |", v);
    for (int m : maps) {
      const ListRun& r = *at[{m, v}];
      std::printf(" %d/%d (%s, %.1f) |", r.finished, r.missions, minutes(r.simSeconds).c_str(), r.wallSeconds);
      all += r.missions;
      done += r.finished;
      sim += r.simSeconds;
      busy += r.wallSeconds;
      peak = std::max(peak, r.peakKb);
      if (!longest || r.simSeconds > longest->simSeconds) longest = &r;
    }
    std::printf("\n");
  }
  std::printf(
      "\n%d of %d missions finished; %s of game time in %.1f s of wall time on %u processes (%.1f s of "
      "work, %.0f game seconds per wall second per process); peak memory of a list %.0f MB\n",
      done, all, minutes(sim).c_str(), wall, jobs, busy, busy > 0 ? sim / busy : 0.0, static_cast<double>(peak) / 1024);
  if (longest)
    std::printf("The longest list: map %d vehicle %d, %d missions in %s of game time, %.1f s of wall time\n",
                longest->map, longest->vehicle, longest->missions, minutes(longest->simSeconds).c_str(),
                longest->wallSeconds);
  bool bad = false;
  for (const ListRun& r : runs) {
    // Judged before the skip below, so a list that fell short without any message still makes the
    // exit code 1.
    if (r.finished < r.missions || !r.error.empty()) bad = true;
    // A list that needed a refill is printed even when it was finished without trouble.
    if (r.trouble.empty() && r.error.empty() && r.refuels == 0) continue;
    std::printf("\nmap %d vehicle %d (%d/%d, %d fail layers, %d back-outs, %d given up, %d tanks filled up):\n", r.map,
                r.vehicle, r.finished, r.missions, r.tally.failures, r.tally.backOuts, r.tally.giveUps, r.refuels);
    if (!r.error.empty()) std::printf("  %s\n", r.error.c_str());
    for (const auto& t : r.trouble) std::printf("  %s\n", t.c_str());
  }
  return bad ? 1 : 0;
}
