// Starts the real editor as a user does, offscreen, lets it create every
// window and show the main window, takes a screenshot, and quits through the
// quit dialog. Runs in its own network namespace (see tools/isolate.sh).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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

} // namespace
