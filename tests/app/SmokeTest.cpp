// Starts the real editor as a user does, offscreen, lets it create every
// window and show the main window, takes a screenshot, and quits through the
// quit dialog. Runs in its own network namespace (see tools/isolate.sh).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string outputDir() {
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    return dir ? dir : "/tmp";
}

TEST(Smoke, EditorStartsShowsMainWindowAndQuitsThroughTheDialog) {
    const std::string dir = outputDir();
    const std::string script = dir + "/smoke-script.txt";
    const std::string shot = dir + "/smoke-main-window.png";
    const std::string report = dir + "/smoke-report.txt";
    std::filesystem::remove(shot);
    std::filesystem::remove(report);
    {
        std::ofstream s(script);
        s << "wait-forms 84\n"
             "wait-shown fmMain\n"
             "mark main-shown\n"
             "wait-modal fmNetwork\n"
             "wait-text fmNetwork lblScan No Device found.\n"
             "wait-enabled fmNetwork btnExit\n"
             "click fmNetwork btnExit\n"
             "sleep 150\n"
             "screenshot fmMain " << shot << "\n"
             "report " << report << "\n"
             "close fmMain\n"
             "wait-shown fmExit\n"
             "click fmExit btnOK\n";
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("TIRO_AUTOMATION", script.c_str(), 1);
        execl(TIRO_EDITOR_PATH, TIRO_EDITOR_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the editor did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);

    std::map<std::string, long> marks;
    std::ifstream in(report);
    for (std::string name; in >> name;) in >> marks[name];
    ASSERT_TRUE(marks.count("forms-created"));
    ASSERT_TRUE(marks.count("main-shown"));
    EXPECT_LE(marks["forms-created"], marks["main-shown"]);
}

// The simulated unit listens at the unit's default address (loopback in
// this namespace); the editor, started as a user starts it, finds it at
// start-up through its own scan and reads it. Quitting through the dialog
// then tells the unit that the editor left, although a level request is
// usually unanswered at that moment (the unit takes its time with them).
TEST(Smoke, EditorFindsTheSimulatedUnitAtStartUp) {
    const std::string dir = outputDir();
    const std::string script = dir + "/smoke-unit-script.txt";
    const std::string shot = dir + "/smoke-main-window-online.png";
    const std::string simLog = dir + "/smoke-simunit.log";
    std::filesystem::remove(shot);
    std::filesystem::remove(simLog);

    pid_t sim = fork();
    ASSERT_GE(sim, 0);
    if (sim == 0) {
        int fd = open(simLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execl(TIRO_SIMUNIT_PATH, TIRO_SIMUNIT_PATH, "--tcp", "192.168.1.101:9761", "--fail", "delay,code=0x42,value=300",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    auto simLines = [&] {
        std::vector<std::string> lines;
        std::ifstream in(simLog);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    bool listening = false;
    for (int i = 0; i < 2000 && !listening; ++i) {
        for (const auto& line : simLines()) listening = listening || line.rfind("listening on", 0) == 0;
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!listening) kill(sim, SIGTERM);
    ASSERT_TRUE(listening) << "the simulated unit did not start";

    {
        std::ofstream s(script);
        s << "wait-forms 84\n"
             "wait-shown fmMain\n"
             "wait-text fmMain rzbMenuLink OnLine\n"
             "wait-text fmMain lbLinkPort IP : 192.168.1.101\n"
             "sleep 1000\n"
             "screenshot fmMain " << shot << "\n"
             "close fmMain\n"
             "wait-shown fmExit\n"
             "click fmExit btnOK\n";
    }
    pid_t editor = fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("TIRO_AUTOMATION", script.c_str(), 1);
        execl(TIRO_EDITOR_PATH, TIRO_EDITOR_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const bool waited = waitpid(editor, &status, 0) == editor;
    // The unit may read the editor's last request only after it has gone.
    auto codeSeen = [&](const std::string& code) {
        for (const auto& line : simLines())
            if (line.rfind("request " + code, 0) == 0) return true;
        return false;
    };
    for (int i = 0; i < 2000 && !codeSeen("0x11"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    ASSERT_TRUE(waited);
    ASSERT_TRUE(WIFEXITED(status)) << "the editor did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an automation step failed: the editor did not come on-line";
    EXPECT_TRUE(std::filesystem::exists(shot));

    // What the unit was asked, in order: identify, type, and on to the full read.
    std::vector<std::string> codes;
    for (const auto& line : simLines())
        if (line.rfind("request ", 0) == 0) codes.push_back(line.substr(8, 4));
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], "0x10");
    EXPECT_EQ(codes[1], "0x13");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "0x27"), 45);
    EXPECT_NE(std::find(codes.begin(), codes.end(), "0x43"), codes.end()) << "no level polling after the read";
    // The disconnect request reached the unit, and nothing came after it.
    EXPECT_EQ(codes.back(), "0x11") << ::testing::PrintToString(codes);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "0x11"), 1);
}

} // namespace
