// talo --rehearse of a 100-command change on a generated system of 500,
// 1000 and 2000 virtual disks (each with two LUNs), the real program
// against a real simulator standing in for the manager. The program times
// its phases itself (standard error's "rehearsal times" line); the table
// after the runs gives each phase at each size and its growth per
// doubling, which must stay near 2 (linear) or below.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture_scenario.h"
#include "sim_process.h"

namespace {

using benchscen::Shape;

const char* const phase_names[] = {"capture", "copy", "run", "re-capture", "plan"};
constexpr int phase_count = 5;

struct Phases {
    double seconds[phase_count] = {};
};
std::map<int, std::vector<Phases>> results;

// A change of 100 commands: comments and sizes set, hosts and folders
// added, LUNs presented and one removed, on objects spread over the system.
std::string change_script(const std::string& address, const Shape& shape) {
    std::ostringstream out;
    out << "SELECT MANAGER " << address << " USERNAME=administrator PASSWORD=password\nSELECT SYSTEM Big\n";
    auto vdisk = [](int v) {
        return "\\Virtual Disks\\Area" + std::to_string(v % benchscen::vdisk_folders) + "\\vd" + std::to_string(v);
    };
    out << "ADD FOLDER \"\\Hosts\\Bench\"\n";
    for (int i = 0; i < 40; ++i)
        out << "SET VDISK \"" << vdisk(i * shape.vdisks / 40) << "\\ACTIVE\" COMMENT=\"changed " << i << "\"\n";
    for (int i = 0; i < 20; ++i)
        out << "SET VDISK \"" << vdisk(i * shape.vdisks / 20 + 1) << "\\ACTIVE\" SIZE=" << 70 + i << "\n";
    for (int i = 0; i < 18; ++i)
        out << "ADD HOST \"\\Hosts\\Bench\\new" << i << "\" OPERATING_SYSTEM=WINDOWS WORLD_WIDE_NAME=1000-0000-C9B0-"
            << benchscen::hex(static_cast<unsigned>(i), 4) << "\n";
    for (int i = 0; i < 18; ++i)
        out << "ADD LUN " << 1 + i << " HOST=\"\\Hosts\\Bench\\new" << i << "\" VDISK=\"" << vdisk(i * 7 + 3)
            << "\\ACTIVE\"\n";
    out << "ADD FOLDER \"\\Virtual Disks\\Bench\"\nADD FOLDER \"\\Virtual Disks\\Bench\\More\"\n";
    return out.str();
}

// Runs talo --rehearse; its phase times, or false.
bool rehearse(const std::filesystem::path& dir, Phases& phases, std::string& error) {
    std::string err = (dir / "stderr.txt").string();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE* out = std::freopen("stdout.txt", "w", stdout);
        FILE* errors = std::freopen(err.c_str(), "w", stderr);
        if (!out || !errors) _exit(126);
        setenv("TMPDIR", dir.c_str(), 1);
        setenv("TALO_SIM", TALO_SIM_BINARY, 1);
        execl(TALO_BINARY, TALO_BINARY, "--rehearse", "change.talo", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(err);
    std::string line, text;
    while (std::getline(in, line)) {
        text += line + "\n";
        if (std::sscanf(line.c_str(),
                        "talo: rehearsal times: capture %lf s, copy %lf s, run %lf s, re-capture %lf s, plan %lf s",
                        &phases.seconds[0], &phases.seconds[1], &phases.seconds[2], &phases.seconds[3],
                        &phases.seconds[4]) == 5)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? true : (error = "status " + std::to_string(status), false);
    }
    // Not made: what it said.
    std::ifstream said(dir / "stdout.txt");
    std::string tail((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    error = "no rehearsal times: " + tail.substr(tail.size() > 800 ? tail.size() - 800 : 0);
    return false;
}

void BM_Rehearsal(benchmark::State& state) {
    const Shape shape{static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) / 4};
    char pattern[] = "/tmp/talo-rehearsal-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::path dir = pattern;
    // The capture benchmark's system holds more than its disks would: the
    // copy, rebuilt on disks of the captured capacity, would refuse it. Its
    // disks are made large enough.
    std::string json = benchscen::scenario(shape);
    for (const char* small : {"\"146 GB\"", "\"300 GB\""})
        for (size_t at = json.find(small); at != std::string::npos; at = json.find(small, at))
            json.replace(at, std::strlen(small), "\"9000 GB\"");
    std::ofstream(dir / "big.json") << json;
    simtest::SimProcess sim;
    if (!sim.start({"--scenario", (dir / "big.json").string()})) {
        state.SkipWithError(("the simulator did not start: " + sim.output()).c_str());
        return;
    }
    std::ofstream(dir / "change.talo") << change_script(sim.address(), shape);
    for (auto _ : state) {
        Phases phases;
        std::string error;
        if (!rehearse(dir, phases, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        results[shape.vdisks].push_back(phases);
        for (int p = 0; p < phase_count; ++p) state.counters[std::string(phase_names[p]) + "_ms"] = phases.seconds[p] * 1e3;
    }
    sim.stop();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Rehearsal)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The median of each phase over a size's runs: the machine may be shared.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void print_table() {
    std::printf("\nRehearsal phases (median ms) of a 100-command change, and growth per doubling of the system:\n");
    std::printf("%8s", "vdisks");
    for (const char* name : phase_names) std::printf(" %12s %6s", name, "x");
    std::printf("\n");
    std::map<int, std::vector<double>> previous;
    for (auto& [vdisks, runs] : results) {
        std::printf("%8d", vdisks);
        for (int p = 0; p < phase_count; ++p) {
            std::vector<double> values;
            for (const Phases& run : runs) values.push_back(run.seconds[p] * 1e3);
            double now = median(values);
            auto before = previous.find(p);
            if (before != previous.end() && before->second[0] > 0)
                std::printf(" %12.1f %6.2f", now, now / before->second[0]);
            else
                std::printf(" %12.1f %6s", now, "");
            previous[p] = {now};
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_table();
    return 0;
}
