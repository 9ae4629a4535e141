// The system layer: everything the runtime asks of the operating system apart from the display
// (signals, the environment, files and folders, terminals, process figures); child processes
// and pipes are in Process.h, output files in OutputFile.h and PartialFile.h, the sound device
// in SdlAudioDevice.cpp. The rest of the runtime calls these and nothing of the OS itself (a
// test holds every other source to that).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChildProcess;

// Reads one environment variable: its value, or null when it is not set. The settings take
// the environment through this, so that a table of made-up environments can test them.
using FEnvironment = std::function<const char*(const char* name)>;
// The process's own environment.
FEnvironment ProcessEnvironment();

// While a headless run or a video export plays, Ctrl-C, SIGTERM and SIGHUP (the terminal
// closed) are held back and looked for after every frame, so that the running effects get
// their End and an export can remove its partial file before the program ends. Call before any
// thread starts, so that every thread (the GL driver's too) inherits it.
void HoldInterrupts();
// Lets the held interrupts through to the calling thread alone, where they end the process at
// once as they ordinarily do (one held meanwhile arrives now): for the stretch before the
// display opens, where nothing is half done and reading the script may block or take long.
// Threads started meanwhile must block them for themselves; HoldInterrupts holds them again.
void LetInterruptsThrough();
// True when Ctrl-C, SIGTERM or SIGHUP arrived while held back.
bool Interrupted();
// A closed standard output (a pipe whose reader has gone) makes writes fail instead of ending
// the process; what the program writes there is checked at the end (StandardOutputError).
void IgnoreBrokenPipes();
// The system's reason why writing to standard output failed, after flushing it, or "".
// `earlier`: errno of a write that failed before (0 if none known), which flushing can no
// longer tell.
std::string StandardOutputError(int earlier);

// A file that must not outlive the process should it die before it can remove the file itself:
// of a crash (in the GL driver, say, when memory runs out) or of an exception on a thread that
// ends the program at once. One at a time; "" forgets it. The crash signals are caught from the
// first call on, and go on as they would once the file is removed.
void RemoveIfTheProcessDies(const std::string& path);
// Removes that file now: for the end of the program on a fatal error.
void RemoveWhatTheProcessLeaves();

// The driver frees and takes again large blocks for every frame; returning them to the system
// each time makes every frame fault its memory in afresh (up to four times the frame time on
// the column field). Keeps freed memory in the process, in a few heaps that every thread
// shares. Call once, before any thread starts.
void KeepFreedMemoryForRendering();
// Bytes the program has allocated and not freed, in kB: unlike the resident size, this does
// not move with how the allocator and the GL driver map and keep pages.
long HeapInUseKb();
// The resident size and its peak, in kB, or -1 when the system does not say.
long ResidentKb();
long PeakResidentKb();
// The peak of the address space the process has taken (what `ulimit -v` limits), in kB, or -1.
long PeakAddressSpaceKb();
// Under a limit on the address space (ulimit -v): false, with a line saying so, when there is
// too little of it left for the GL driver to start. Mesa does not survive running out while it
// starts its context (it crashes or hangs inside it), so the room it takes is looked for
// before. Always true without a limit.
bool RoomForTheGLDriver(std::string& error);
// Before the GL opens: the software renderer's (llvmpipe's) rasterizer threads for a window
// drawing `areaWidth` x `areaHeight`, unless LP_NUM_THREADS already says how many (the user's
// to set). Returns the run report's line saying which. On 2 pinned cores 2 threads made the
// fewest late frames and spent the least CPU of 2, 4 and 15 (docs/performance.md).
std::string ChooseRasterizerThreads(int areaWidth, int areaHeight);
// One a core this process may run on, up to 8 for each 1280x720 of the area (at least 2).
int RasterizerThreadsFor(int cores, long long areaPixels);
// After the GL opens: the software renderer's rasterizer threads (llvmpipe's, named
// "llvmpipe-N"), each held to a core of its own among those this process may run on, when there
// are no more of them than cores; other threads are left alone. Returns the run report's line.
std::string SpreadRasterizerThreads();
// Milliseconds from process start to now, from the kernel's record of the start (resolution
// one clock tick, usually 10 ms).
double MsSinceProcessStart();
// CLOCK_MONOTONIC now, nanoseconds: the clock a parent process can compare with its own.
int64_t MonotonicNs();

// The running executable's absolute path and the folder it lies in, or "" when the system
// does not say.
std::string ExecutablePath();
std::string ExecutableDir();
// This same program run with other arguments in a process of its own, whose standard output
// is read line by line (its error output is thrown away). It takes Ctrl-C and SIGTERM the
// ordinary way, whatever this process holds back. One still running when the object goes is
// stopped and waited for.
class CSelfRun {
public:
    CSelfRun();
    ~CSelfRun();
    CSelfRun(const CSelfRun&) = delete;
    CSelfRun& operator=(const CSelfRun&) = delete;

    // False when the program cannot be started.
    bool Start(const std::vector<std::string>& args);
    // The next line of its output, without the newline; false at the end of its output.
    bool ReadLine(std::string& line);

private:
    std::unique_ptr<CChildProcess> m_child;
    std::FILE* m_output = nullptr;
};
// The working directory, or "" when it cannot be found.
std::string WorkingDir();
bool IsDirectory(const std::string& path);
// What the file system says of a file without reading it; equal stamps are taken for equal
// contents.
struct SFileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const SFileStamp& other) const;
    bool operator!=(const SFileStamp& other) const { return !(*this == other); }
};
// The stamp of `path`, following links; `exists` false when nothing can be looked at there.
SFileStamp FileStamp(const std::string& path);
// The folder `name` in this user's cache ($XDG_CACHE_HOME when it is an absolute path, else
// $HOME/.cache), made with its parents (only this user may enter a new one) when missing. ""
// with the reason when there is none to be had, or when what stands there is not this user's
// own: a link, not a folder, another user's, or one that others may write into (where anyone
// could plant a file or a link under the name of ours).
std::string UserCacheFolder(const FEnvironment& env, const std::string& name, std::string& reason);
// The CPUs this process may run on (as taskset or a container sets), at least 1.
int UsableCpus();
// Whether standard error is a terminal, where a progress line may be redrawn in place.
bool StandardErrorIsTerminal();
bool PathExists(const std::string& path);
// Whether `path` itself (not a link's target) is a regular file.
bool IsRegularFile(const std::string& path);
// Reads the regular file `path` from its start to its end, handing `piece` each part as it is
// read; `followLinks` false refuses a link under the name (as a planted one in an output
// folder). False with "PATH: reason".
bool ReadFileInPieces(const std::string& path, bool followLinks,
                      const std::function<void(const void* data, size_t size)>& piece,
                      std::string& error);
// The first of `folders` that holds `file`; the first folder when none does (or "" when the
// list is empty), so that the error names the folder the user would expect.
std::string FindFolderHolding(const std::vector<std::string>& folders, const std::string& file);
